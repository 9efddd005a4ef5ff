#pragma once
// The camera objects of the four models.
#include <string>

#include "zamo_device_base.h"

// Models 1, 3 and 4: one device file per camera, pictures without their JPEG header, which the host
// puts in front (jpeg_header.h). The three differ only in model id, name, transport and picture.
class CZamoCamera : public CCameraBase {
public:
  const BYTE* GetJpegHeader() const { return jpegHeader_; }
  DWORD GetJpegHeaderSize() const { return jpegHeaderSize_; }
  // Sets the header to the template; *error 0; 1.
  int InitJpegHeader(int* error);

protected:
  CZamoCamera(CDeviceInfo* record, AbstDevice* transport, std::u16string modelName);
  char CameraGroup() const override { return devctl::kGroupCamera; }
  DWORD HighestCameraNumber() const override { return 15; }
  bool FinishOpen() override;
  int AnswerModelName(ModelNameData* out) override;
  int AnswerVersion(FirmwareVersionData* out) override;

private:
  DWORD jpegHeaderSize_ = 0;
  const BYTE* jpegHeader_ = nullptr;
  std::u16string modelName_;
};

class CInterfaceD3k : public CZamoCamera {
public:
  explicit CInterfaceD3k(CDeviceInfo* record, AbstDevice* transport = nullptr);
  WORD GetModelId() override;
};

class CInterfaceV20q : public CZamoCamera {
public:
  explicit CInterfaceV20q(CDeviceInfo* record, AbstDevice* transport = nullptr);
  WORD GetModelId() override;
};

class CInterfaceV40q : public CZamoCamera {
public:
  explicit CInterfaceV40q(CDeviceInfo* record, AbstDevice* transport = nullptr);
  WORD GetModelId() override;
};

// Model 2: four pipes, commands on two of them, whole JPEG files in four resolutions on the others;
// it tells its model name and firmware versions itself.
class CInterfaceD3kx : public CCameraBase {
public:
  explicit CInterfaceD3kx(CDeviceInfo* record, AbstDevice* transport = nullptr);
  WORD GetModelId() override;

protected:
  char CameraGroup() const override { return devctl::kGroupCameraD3kx; }
  DWORD HighestCameraNumber() const override { return 16; }
  int AnswerModelName(ModelNameData* out) override;
  int AnswerVersion(FirmwareVersionData* out) override;
};
