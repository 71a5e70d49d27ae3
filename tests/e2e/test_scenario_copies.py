"""The repository's copy of the whole-run scenarios (tests/data/conformance)
is complete: every folder is registered, and when the project's shared
folder is beside the repository, every scenario there is here too, with the
same input and expected bytes.  Only case.json's words may differ."""

import json
import os
import unittest

import tmux_run

COPY = tmux_run.data_path("conformance")


def registered():
    """The scenario names CMake registers tests for."""
    with open(os.path.join(COPY, "scenarios.txt")) as f:
        return [line.strip() for line in f if line.strip()]


def folders(root):
    return sorted(name for name in os.listdir(root)
                  if os.path.isfile(os.path.join(root, name, "case.json")))


def files_of(folder):
    """Every file below `folder` but case.json, as relative paths."""
    out = []
    for base, _, names in os.walk(folder):
        for name in names:
            path = os.path.relpath(os.path.join(base, name), folder)
            if path != "case.json":
                out.append(path)
    return sorted(out)


def differences(shared_root, copy_root):
    """What the copy lacks or holds otherwise than the shared folder, one
    text per finding; empty when the copy is complete."""
    found = []
    for name in folders(shared_root):
        shared, copy = os.path.join(shared_root, name), os.path.join(copy_root, name)
        if not os.path.isdir(copy):
            found.append("%s: missing from tests/data/conformance" % name)
            continue
        for path in files_of(shared):
            mine = os.path.join(copy, path)
            if not os.path.isfile(mine):
                found.append("%s: %s missing" % (name, path))
                continue
            with open(os.path.join(shared, path), "rb") as a, open(mine, "rb") as b:
                if a.read() != b.read():
                    found.append("%s: %s differs" % (name, path))
        for path in set(files_of(copy)) - set(files_of(shared)):
            found.append("%s: %s is not in the shared scenario" % (name, path))
        with open(os.path.join(shared, "case.json")) as a, open(os.path.join(copy, "case.json")) as b:
            theirs, ours = json.load(a), json.load(b)
        theirs.pop("about", None)
        ours.pop("about", None)
        if theirs != ours:
            found.append("%s: case.json differs in more than its description" % name)
    return found


class ScenarioCopiesTest(unittest.TestCase):

    def test_every_folder_is_registered(self):
        self.assertEqual(sorted(registered()), folders(COPY),
                         "tests/data/conformance/scenarios.txt and the scenario folders disagree")

    def test_copy_holds_every_shared_scenario(self):
        shared = tmux_run.shared_from_env()
        if shared is None or not os.path.isdir(os.path.join(shared, "conformance")):
            print("no shared folder beside the repository: checked nothing against it")
            return
        found = differences(os.path.join(shared, "conformance"), COPY)
        self.assertEqual(found, [], "\n".join(["the repository's scenarios are behind:"] + found))


if __name__ == "__main__":
    unittest.main()
