// A fresh machine with the kernel's screen open on one adapter, on a backend that only opens it.
#pragma once

#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/graph.h"
#include "platform/reset.h"

namespace platform::graphtest {

inline void StartGraphics(int16_t driver) {
    ResetMachine();
    SetBackend(MakeStillBackend(true));
    int16_t mode = 0;
    InitGraph(driver, mode, "");
    ASSERT_EQ(GraphResult(), grOk);
}

}  // namespace platform::graphtest
