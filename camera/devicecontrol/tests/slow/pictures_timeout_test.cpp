// Picture faults through the driver that end in a time-out: a chunk that never comes.
#include <gtest/gtest.h>

#include "driver_camera.h"

namespace {

class PictureTimeouts : public DriverCamera, public ::testing::WithParamInterface<PictureFault> {};

TEST_P(PictureTimeouts, EndThePictureWithAReadFailure) { expectPictureFault(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Faults, PictureTimeouts,
    ::testing::Values(PictureFault{"SizeAboveTheData", camsim::FaultKind::SizeMismatch, 0, 100, DEVERR_READ_FAILED},
                      PictureFault{"StallMidPicture", camsim::FaultKind::Stall, 1, 0, DEVERR_READ_FAILED}),
    [](const ::testing::TestParamInfo<PictureFault>& info) { return info.param.name; });

}  // namespace
