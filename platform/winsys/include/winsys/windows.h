#pragma once
// Everything of the Windows stand-in in one include, as the system's sources expect.
#include "winsys/clock.h"
#include "winsys/errors.h"
#include "winsys/handles.h"
#include "winsys/registry.h"
#include "winsys/runtime.h"
#include "winsys/section.h"
#include "winsys/sync.h"
#include "winsys/types.h"
