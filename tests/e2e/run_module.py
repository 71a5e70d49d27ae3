#!/usr/bin/python3
"""Runs one end-to-end test module as CTest calls it:

    run_module.py test_banner

like `python3 -m unittest -v test_banner`, except for skipped tests: under
CI (tmux_run.in_ci()) a test that skips because this machine cannot run it
fails; elsewhere each skip is reported, and added to the file named by
$TW_SKIP_LOG, so that the test command's summary names what did not run.
"""

import os
import sys
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import tmux_run  # noqa: E402


class Result(unittest.TextTestResult):

    def addSkip(self, test, reason):
        if tmux_run.in_ci():
            try:
                raise AssertionError("cannot run here, and CI runs every test: " + reason)
            except AssertionError:
                self.addFailure(test, sys.exc_info())
            return
        super().addSkip(test, reason)
        log = os.environ.get("TW_SKIP_LOG")
        if log:
            with open(log, "a") as f:
                f.write("%s: %s\n" % (test.id(), reason))


def main(module):
    suite = unittest.defaultTestLoader.loadTestsFromName(module)
    result = unittest.TextTestRunner(verbosity=2, resultclass=Result).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: run_module.py MODULE")
    sys.exit(main(sys.argv[1]))
