// The runtime layer's public interface: the only platform header the
// program includes.
#ifndef TARNWICK_PLATFORM_PLATFORM_H_
#define TARNWICK_PLATFORM_PLATFORM_H_

#include "platform/console.h"
#include "platform/error_box.h"
#include "platform/keys.h"
#include "platform/low_file.h"
#include "platform/number_text.h"
#include "platform/text.h"
#include "platform/work_areas.h"

#endif  // TARNWICK_PLATFORM_PLATFORM_H_
