#pragma once
// Picture and release commands. A picture is assembled on the camera's private heap and handed out
// by token until its release; a failed transfer frees it and publishes nothing.
#include "commands_base.h"
#include "control_codes.h"

class CameraHeap;
class CZamoCamera;

// The transfer shared by all models: request, reply with the announced size, then the chunks.
// Data is JpegPictureData (models 1, 3, 4) or JpegPictureDataEx (model 2).
template <class Base, class Data>
class CPictureCmd : public Base {
public:
  ~CPictureCmd() override;
  int Execute(void* argument) override;
  const BYTE* BuildRequest(void* argument, DWORD length) override;

  DWORD FrameSize() const { return this->GetReplyValue(); }
  BYTE* GetPicture() const { return picture_; }

protected:
  struct Layout {
    const BYTE* header;    // put in front of the camera's data (null: none)
    DWORD headerSize;
    DWORD channel;         // where requests, replies and chunks travel
    DWORD noMemoryError;   // what a failed picture allocation reports
  };
  CPictureCmd(CCameraBase& camera, const Layout& layout);
  virtual bool AcceptsArgument(const Data& data) const { return true; }
  virtual DWORD RequestArgument(const Data& data) const { return 0; }
  // Adjusts the copied header to the picture the reply announced.
  virtual void PatchHeader(BYTE* picture) {}
  // The reply bytes that hold every field the model reads: the frame size at byte 12.
  virtual DWORD ReplyBytesNeeded() const { return 16; }

private:
  BYTE* AllocPicture(DWORD size);
  // Grows the picture buffer to size bytes; null when memory runs out (the buffer stays as it was).
  BYTE* GrowPicture(DWORD size);
  BYTE* GetChunkBuffer();
  int Transfer(Data* data);

  CameraHeap& heap_;
  Layout layout_;
  BYTE* chunkBuffer_ = nullptr;
  BYTE* picture_ = nullptr;
};

// Frees a picture by its token; refuses tokens of no picture of this camera. Takes no lock.
template <class Base, class Data>
class CJpegReleaseCmd : public Base {
public:
  explicit CJpegReleaseCmd(CCameraBase& camera);
  const BYTE* BuildRequest(void*, DWORD) override { return nullptr; }
  int Execute(void* argument) override;

private:
  CameraHeap& heap_;
};

// Models 1 and 3: 1024 x 768 pictures behind the header template.
class CJpegPicture : public CPictureCmd<AbstZamoCommand, JpegPictureData> {
public:
  explicit CJpegPicture(CZamoCamera& camera);
};
class CV20qJpegPicture : public CJpegPicture { using CJpegPicture::CJpegPicture; };

// Model 4: the reply tells the picture's width (byte 16) and height (byte 20).
class CV40qJpegPicture : public CJpegPicture {
public:
  using CJpegPicture::CJpegPicture;
  // The reply's u32 number index (1 byte 12 ... 5 byte 28); false for other indexes.
  bool GetReplyField(WORD index, DWORD* value) const;

protected:
  void PatchHeader(BYTE* picture) override;
  DWORD ReplyBytesNeeded() const override { return 24; }  // up to the height at byte 20
};

// Model 2: whole JPEG files at resolution index 0 to 3, on the picture channel.
class CD3kxJpegPicture : public CPictureCmd<CD3kxCommand, JpegPictureDataEx> {
public:
  explicit CD3kxJpegPicture(CCameraBase& camera);

protected:
  bool AcceptsArgument(const JpegPictureDataEx& data) const override;
  DWORD RequestArgument(const JpegPictureDataEx& data) const override;
};

class CJpegRelease : public CJpegReleaseCmd<AbstZamoCommand, JpegPictureData> { using CJpegReleaseCmd::CJpegReleaseCmd; };
class CV20qJpegRelease : public CJpegRelease { using CJpegRelease::CJpegRelease; };
class CV40qJpegRelease : public CJpegRelease { using CJpegRelease::CJpegRelease; };
class CD3kxJpegRelease : public CJpegReleaseCmd<CD3kxCommand, JpegPictureDataEx> {
  using CJpegReleaseCmd::CJpegReleaseCmd;
};
