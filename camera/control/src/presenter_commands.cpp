/*
 * Maps a command id to a constant row that tells the caller how to carry it out. The kind selects
 * the handling, and the two code columns let one row serve both model families.
 */
#include "presenter_commands.h"

namespace {
// Ids must be unique, since the search stops at the first match; the order of rows does not matter
// otherwise. Size, height and width share the kind PictureValue, so their handler has to tell them
// apart by id. Only Camera rows carry control codes and go without a parameter.
constexpr CommandInfo kCommands[] = {
    {PRESENTER_CMD_GET_PICTURE, CommandKind::GetPicture, true, 0, 0},
    {PRESENTER_CMD_RELEASE_PICTURE, CommandKind::ReleasePicture, true, 0, 0},
    {PRESENTER_CMD_GET_PICTURE_SIZE, CommandKind::PictureValue, true, 0, 0},
    {PRESENTER_CMD_GET_PICTURE_MODE, CommandKind::GetMode, true, 0, 0},
    {PRESENTER_CMD_SET_PICTURE_MODE, CommandKind::SetMode, true, 0, 0},
    {PRESENTER_CMD_GET_PICTURE_HEIGHT, CommandKind::PictureValue, true, 0, 0},
    {PRESENTER_CMD_GET_PICTURE_WIDTH, CommandKind::PictureValue, true, 0, 0},
    {PRESENTER_CMD_GET_MODEL_NAME, CommandKind::ModelName, true, 0, 0},
    {PRESENTER_CMD_GET_NEXT_VERSION, CommandKind::NextVersion, true, 0, 0},
    {PRESENTER_CMD_ZOOM_WIDE, CommandKind::Camera, false, DEVCTL_L_ZOOM_WIDE, DEVCTL_M_ZOOM_WIDE},
    {PRESENTER_CMD_ZOOM_TELE, CommandKind::Camera, false, DEVCTL_L_ZOOM_TELE, DEVCTL_M_ZOOM_TELE},
    {PRESENTER_CMD_ZOOM_STOP, CommandKind::Camera, false, DEVCTL_L_ZOOM_STOP, DEVCTL_M_ZOOM_STOP},
    {PRESENTER_CMD_IRIS_OPEN, CommandKind::Camera, false, DEVCTL_L_IRIS_OPEN, DEVCTL_M_IRIS_OPEN},
    {PRESENTER_CMD_IRIS_CLOSE, CommandKind::Camera, false, DEVCTL_L_IRIS_CLOSE, DEVCTL_M_IRIS_CLOSE},
    {PRESENTER_CMD_IRIS_STOP, CommandKind::Camera, false, DEVCTL_L_IRIS_STOP, DEVCTL_M_IRIS_STOP},
    {PRESENTER_CMD_IRIS_NORMAL, CommandKind::Camera, false, DEVCTL_L_IRIS_NORMAL, DEVCTL_M_IRIS_NORMAL},
    {PRESENTER_CMD_AUTO_FOCUS, CommandKind::Camera, false, DEVCTL_L_AUTO_FOCUS, DEVCTL_M_AUTO_FOCUS},
    {PRESENTER_CMD_FOCUS_UP, CommandKind::Camera, false, DEVCTL_L_FOCUS_UP, DEVCTL_M_FOCUS_UP},
    {PRESENTER_CMD_FOCUS_DOWN, CommandKind::Camera, false, DEVCTL_L_FOCUS_DOWN, DEVCTL_M_FOCUS_DOWN},
    {PRESENTER_CMD_FOCUS_STOP, CommandKind::Camera, false, DEVCTL_L_FOCUS_STOP, DEVCTL_M_FOCUS_STOP},
};
}  // namespace

// The pointer refers to the static table, so it stays valid and must not be freed. Id 201 yields
// the tele zoom row, while 109 matches nothing and gives null.
const CommandInfo* findCommand(LONG id) {
  for (const CommandInfo& command : kCommands) {
    if (command.id == id) return &command;
  }
  return nullptr;
}
