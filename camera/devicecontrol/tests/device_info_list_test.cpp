// The installed-camera list from the registry: which subkeys become records, their GUIDs and model
// ids, and which models count as supported.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "device_controller.h"
#include "device_guids.h"
#include "device_info_list.h"
#include "reg_operation.h"
#include "winsys/guid.h"
#include "winsys/registry.h"
#include "winsys/handles.h"
#include "winsys/sync.h"

namespace {

// Writes subkeys below the driver's model key, loads them into a list and checks which become
// records and which models count as supported. Each case is loaded twice, once directly with
// LoadDeviceInfoList and once by a default-constructed controller, and both must agree on the
// count. The tests do not delete what they write, so each one counts on a list key without subkeys
// from another. Two further tests cover the registry helper's defaults and error codes, and the
// closing of handles when a list is cleared.
constexpr const char* kListKey = "SOFTWARE\\ZAMO\\Lumaquil\\Driver\\Model";

// An empty optional means the value is not written at all, which is a different case from an empty
// string.
struct Subkey {
  std::string name;
  std::optional<std::string> uuid;
  std::optional<std::string> component;
  std::optional<DWORD> modelId;
};

void writeSubkey(const Subkey& s) {
  HKEY key = nullptr;
  // Creates the missing parent keys too, so no test has to set up the path first.
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, (std::string(kListKey) + "\\" + s.name).c_str(), 0, nullptr, 0,
                            KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  auto text = [key](const char* name, const std::string& value) {
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
  };
  if (s.uuid) text("uuid", *s.uuid);
  if (s.component) text("Component", *s.component);
  if (s.modelId) RegSetValueExA(key, "ModelId", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*s.modelId), 4);
  RegCloseKey(key);
}

const std::string kD3k = winsys::guidToString(GUID_DEVINTERFACE_D3K);
const std::string kD3kx = winsys::guidToString(GUID_DEVINTERFACE_D3KX);
const std::string kV40q = winsys::guidToString(GUID_DEVINTERFACE_V40Q);

struct Expected {
  WORD modelId;
  // False when the uuid text could not be parsed; the record is kept all the same, with a zero
  // GUID.
  bool guidParsed;
};

struct ListCase {
  const char* name;
  std::vector<Subkey> subkeys;
  std::vector<Expected> records;  // in enumeration order
  std::vector<WORD> supported;    // models 1 to 4 that IsSupported answers 1 for
};

void PrintTo(const ListCase& c, std::ostream* out) { *out << c.name; }

// The case's name as a test name: words joined, other characters dropped.
std::string testName(const ::testing::TestParamInfo<ListCase>& info) {
  // Test names may hold only letters, digits and underscores. "a GUID in braces" becomes
  // "AGUIDInBraces": each other character is dropped and makes the next letter a capital.
  std::string name;
  bool upper = true;
  for (const char* p = info.param.name; *p; ++p) {
    if (std::isalnum(static_cast<unsigned char>(*p))) {
      name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
      upper = false;
    } else {
      upper = true;
    }
  }
  return name;
}

class RegistryList : public ::testing::TestWithParam<ListCase> {};

TEST_P(RegistryList, LoadsTheRecordsItShould) {
  const ListCase& c = GetParam();
  for (const Subkey& s : c.subkeys) writeSubkey(s);
  CDeviceInfoList list;
  EXPECT_EQ(LoadDeviceInfoList(list), static_cast<int>(c.records.size()));
  // Ends the test on a mismatch, because the loop below indexes c.records by position.
  ASSERT_EQ(list.Count(), c.records.size());
  CDeviceControl control;  // loads the same list from the registry
  EXPECT_EQ(control.GetInstalledCount(), static_cast<int>(c.records.size()));
  std::size_t i = 0;
  for (CDeviceInfo* record = list.First(); list.IsValid(); record = list.Next(), ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(record->GetModelId(), c.records[i].modelId);
    EXPECT_EQ(record->GetInterfaceGuid() != GUID{}, c.records[i].guidParsed);
    EXPECT_FALSE(record->GetComponent().empty());
    EXPECT_EQ(record->GetState(), 0);
    EXPECT_EQ(record->GetLastError(), 0u);
  }
  // 0 and 5 lie just outside the known models and must be answered with 0.
  for (WORD model = 0; model <= 5; ++model) {
    const bool expected = std::find(c.supported.begin(), c.supported.end(), model) != c.supported.end();
    EXPECT_EQ(control.IsSupported(model), expected ? 1 : 0) << "model " << model;
  }
}

// ModelId 65537 is 0x10001 and keeps 1, while 9999 is skipped just like a missing value. In the
// last case "m" comes before "z" although it was written second; its text lacks the opening brace
// and does not parse, yet model 4 is supported through the other record.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, RegistryList,
    ::testing::Values(
        ListCase{"no list key", {}, {}, {}},
        ListCase{"a GUID in braces", {{"a", kD3k, "c.sys", 1}}, {{1, true}}, {1}},
        ListCase{"text after the GUID is dropped", {{"a", kD3kx + "trailing", "c.sys", 2}}, {{2, true}}, {2}},
        ListCase{"no braces: the cut loses a digit", {{"a", kD3k.substr(1, 36), "c.sys", 1}}, {{1, false}}, {}},
        ListCase{"lower-case digits parse", {{"a", "{6c1a7e52-3b0d-4f1e-9a47-2d85c3b1e904}", "c", 4}}, {{4, true}}, {4}},
        ListCase{"missing or empty values skip the subkey",
                 {{"a", std::nullopt, "c", 1}, {"b", "", "c", 1}, {"c", kD3k, std::nullopt, 1}, {"d", kD3k, "", 1},
                  {"e", kD3k, "c", std::nullopt}, {"f", kD3k, "c", 9999}},
                 {},
                 {}},
        ListCase{"ModelId keeps its low 16 bits", {{"a", kD3k, "c", 65537}}, {{1, true}}, {1}},
        ListCase{"a model without a camera class is counted", {{"a", kD3k, "c", 7}}, {{7, true}}, {}},
        ListCase{"the GUID of another model is no support", {{"a", kD3kx, "c", 1}}, {{1, true}}, {}},
        ListCase{"two subkeys of one model, in name order",
                 {{"z", kV40q, "c", 4}, {"m", kV40q.substr(1), "c", 4}},
                 {{4, false}, {4, true}},
                 {4}}),
    testName);

TEST(RegOperation, AnswersDefaultsForWhatIsNotThere) {
  writeSubkey({"cam", kD3k, "c", 3});
  CRegOperation reg;
  // Relative to SOFTWARE, unlike kListKey: the values written below that key are found without
  // naming it here.
  const std::string list = "ZAMO\\Lumaquil\\Driver\\Model";
  EXPECT_EQ(reg.GetDword(HKEY_LOCAL_MACHINE, list, "cam", "ModelId", 9999), 3u);
  EXPECT_EQ(reg.GetDword(HKEY_LOCAL_MACHINE, list, "cam", "Missing", 9999), 9999u);
  EXPECT_EQ(reg.GetDword(HKEY_LOCAL_MACHINE, list, "nokey", "ModelId", 9999), 9999u);
  EXPECT_EQ(reg.GetString(HKEY_LOCAL_MACHINE, list, "cam", "uuid", "x"), kD3k);
  EXPECT_EQ(reg.GetString(HKEY_LOCAL_MACHINE, list, "nokey", "uuid", "x"), "x");
  EXPECT_EQ(reg.GetString(HKEY_LOCAL_MACHINE, list, "cam", "Missing", "x"), "x");
  std::string name;
  EXPECT_EQ(reg.EnumSubKey(HKEY_LOCAL_MACHINE, 0, "ZAMO\\Lumaquil\\Driver", "Model", name), 0u);
  EXPECT_EQ(name, "cam");
  // Only "cam" exists, so index 1 is already past the end. A missing parent key gives a different
  // error, which lets a caller tell the end of the list from no list.
  EXPECT_EQ(reg.EnumSubKey(HKEY_LOCAL_MACHINE, 1, "ZAMO\\Lumaquil\\Driver", "Model", name),
            static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
  EXPECT_EQ(reg.EnumSubKey(HKEY_LOCAL_MACHINE, 0, "ZAMO\\Nothing", "Model", name),
            static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(DeviceInfoList, ClearingClosesTheHandlesRecordsStillHold) {
  CDeviceInfoList list;
  auto* open = new CDeviceInfo(1);
  // Created unsignalled: waiting on it while open would give WAIT_TIMEOUT, so WAIT_FAILED at the
  // end can only mean that the handle is no longer valid.
  const HANDLE handle = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  open->SetDevice(handle);
  auto* pipes = new CDeviceInfo(2);
  // A marker kept in place of a real handle. With the event and the record that has no device,
  // Clear meets three different device values in one list.
  pipes->SetDevice(CDeviceInfo::PipesOpenMarker());
  list.Add(open);
  list.Add(pipes);
  list.Add(new CDeviceInfo(3));
  EXPECT_EQ(list.Count(), 3);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_FAILED) << "the record's handle was closed";
}

}  // namespace
