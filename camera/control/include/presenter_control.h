#pragma once
// The presenter control (ZM_ZozivoravIvu.so) as its clients see it: class and interface ids, the
// members of its dispatch interface, the command ids of CommandPresenter and their results.
//
// A VARIANT passed to CommandPresenter or GetDriverVersion is used only through its value field: the
// control reads and writes numbers there (32-bit, or 16-bit for heights and widths), a buffer address
// (the whole field) for the model-name and version texts, and a picture as its 32-bit token, whose bytes
// devctl::pictureBytes (picture_access.h) reads. The control never reads or sets the VARIANT's type.
#include "com/guid.h"

constexpr CLSID CLSID_PresenterControl = {0x8C41E2A7, 0x3D5F, 0x4B19, {0x9E, 0x62, 0x5A, 0x17, 0xC0, 0x3B, 0x84, 0x21}};
constexpr CLSID CLSID_PresenterPropPage = {0x8C41E2A7, 0x3D5F, 0x4B19, {0x9E, 0x62, 0x5A, 0x17, 0xC0, 0x3B, 0x84, 0x22}};
constexpr GUID LIBID_PresenterControlLib = {0x8C41E2A7, 0x3D5F, 0x4B19, {0x9E, 0x62, 0x5A, 0x17, 0xC0, 0x3B, 0x84, 0x20}};
constexpr IID DIID_PresenterControl = {0x8C41E2A7, 0x3D5F, 0x4B19, {0x9E, 0x62, 0x5A, 0x17, 0xC0, 0x3B, 0x84, 0x23}};
constexpr IID DIID_PresenterControlEvents = {0x8C41E2A7, 0x3D5F, 0x4B19, {0x9E, 0x62, 0x5A, 0x17, 0xC0, 0x3B, 0x84, 0x24}};
constexpr char ProgID_PresenterControl[] = "ZMZozivoravIvu.PresenterCtrl.1";
constexpr char ProgID_PresenterPropPage[] = "ZMZozivoravIvu.PresenterPropPage.1";

// Members of the dispatch interface _DZM_ZozivoravIvu.
enum PresenterDispatchId : DISPID {
  DISPID_PRESENTER_COUNT_DEFAULT = 0,  // _PresenterCount, the default value
  DISPID_OPEN_DRIVER = 1,              // OpenDriver(long PresenterID) -> BOOL
  DISPID_CLOSE_DRIVER = 2,             // CloseDriver(long PresenterID) -> BOOL
  DISPID_IS_OPEN_DRIVER = 3,           // IsOpenDriver(long PresenterID) -> BOOL
  DISPID_CONNECT_PRESENTER = 4,        // ConnectPresenter(long PresenterID, long Number) -> handle
  DISPID_DISCONNECT_PRESENTER = 5,     // DisconnectPresenter(handle) -> BOOL
  DISPID_IS_CONNECT_PRESENTER = 6,     // IsConnectPresenter(handle) -> BOOL
  DISPID_COMMAND_PRESENTER = 7,        // CommandPresenter(handle, long CmdID, VARIANT* Parameter) -> long
  DISPID_GET_DRIVER_VERSION = 8,       // GetDriverVersion(short Index, VARIANT* VersionValue) -> BOOL
  DISPID_IS_SUPPORT_PRESENTER = 9,     // IsSupportPresenter(long PresenterID) -> BOOL
  DISPID_PRESENTER_COUNT = 10,         // PresenterCount: read-only long
};

// Command ids of CommandPresenter.
enum PresenterCommand : LONG {
  PRESENTER_CMD_GET_PICTURE = 100,         // out: picture token
  PRESENTER_CMD_RELEASE_PICTURE = 101,     // in: picture token
  PRESENTER_CMD_GET_PICTURE_SIZE = 102,    // out: 32-bit byte size
  PRESENTER_CMD_GET_PICTURE_MODE = 103,    // out: 32-bit mode
  PRESENTER_CMD_SET_PICTURE_MODE = 104,    // in: mode 1 to 3
  PRESENTER_CMD_GET_PICTURE_HEIGHT = 105,  // out: 16-bit height
  PRESENTER_CMD_GET_PICTURE_WIDTH = 106,   // out: 16-bit width
  PRESENTER_CMD_GET_MODEL_NAME = 107,      // in: address of a buffer of at least 100 bytes
  PRESENTER_CMD_GET_NEXT_VERSION = 108,    // in: address of a buffer of at least 200 bytes
  PRESENTER_CMD_ZOOM_WIDE = 200,
  PRESENTER_CMD_ZOOM_TELE = 201,
  PRESENTER_CMD_ZOOM_STOP = 202,
  PRESENTER_CMD_IRIS_OPEN = 300,
  PRESENTER_CMD_IRIS_CLOSE = 301,
  PRESENTER_CMD_IRIS_STOP = 302,
  PRESENTER_CMD_IRIS_NORMAL = 303,
  PRESENTER_CMD_AUTO_FOCUS = 400,
  PRESENTER_CMD_FOCUS_UP = 401,
  PRESENTER_CMD_FOCUS_DOWN = 402,
  PRESENTER_CMD_FOCUS_STOP = 403,
};

// Results of CommandPresenter (and of the members that name them).
constexpr LONG PRESENTER_S_OK = 0;
constexpr LONG PRESENTER_E_NOT_CONNECTED = -2250;
constexpr LONG PRESENTER_E_NO_CONTROLLER = static_cast<LONG>(0x8000F001u);
constexpr LONG PRESENTER_E_NO_PICTURE = static_cast<LONG>(0x8000F002u);
constexpr LONG PRESENTER_E_INVALID_PARAMETER = -87;
constexpr LONG PRESENTER_E_NOT_JPEG = 13;
constexpr LONG PRESENTER_E_FAILED = -1;

// Buffer sizes the caller provides for the texts.
constexpr unsigned kModelNameBufferBytes = 100;
constexpr unsigned kVersionTextBufferBytes = 200;
