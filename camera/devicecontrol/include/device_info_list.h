#pragma once
// The installed-camera list: the records of the registry list "SOFTWARE\ZAMO\Lumaquil\Driver\Model"
// under HKEY_LOCAL_MACHINE, owned by the controller.
#include "abst_iterator.h"
#include "device_info.h"

class CDeviceInfoIterator : public AbstIterator<CDeviceInfo> {
public:
  // Closes the device handle a record still holds, deletes every record, empties the list.
  void RemoveAll() override;
};

class CDeviceInfoList {
public:
  CDeviceInfoList() = default;
  ~CDeviceInfoList() { Clear(); }
  CDeviceInfoList(const CDeviceInfoList&) = delete;
  CDeviceInfoList& operator=(const CDeviceInfoList&) = delete;

  WORD Count() { return records_.Count(); }
  CDeviceInfo* First() { return records_.First(); }
  CDeviceInfo* Next() { return records_.Next(); }
  CDeviceInfo* Current() { return records_.Current(); }
  bool IsValid() { return records_.IsValid(); }
  // Takes ownership of the record.
  CDeviceInfo* Add(CDeviceInfo* record) {
    records_.Add(record);
    return records_.First();
  }
  void Clear() {
    records_.RemoveAll();
    records_.First();
  }

private:
  CDeviceInfoIterator records_;
};

// The product part of the list's key and the parts below it.
constexpr const char* kRegProductPart = "ZAMO\\Lumaquil";
constexpr const char* kRegDriverPart = "Driver";
constexpr const char* kRegModelPart = "Model";
// The value of "ModelId" that a missing value reads as; such subkeys are skipped.
constexpr DWORD kNoModelId = 9999;

// Reads the registry list into an empty list and returns the number of records kept. Subkeys without
// "uuid", "Component" or "ModelId" are skipped. Throws std::bad_alloc when memory runs out; the caller
// then discards the list (the controller answers DEVCTRL_E_OUT_OF_MEMORY and loads it again later).
int LoadDeviceInfoList(CDeviceInfoList& list);
