// Keys, values, enumeration and names of the registry.
#include <gtest/gtest.h>

#include <cstring>

#include "registry_fixture.h"
#include "winsys/handles.h"

using namespace regtest;

namespace {

// Runs the registry calls against real keys and checks the error code, the returned data and the
// reported sizes, including what a failed call leaves in its output arguments. Where one rule has
// many inputs, a table of cases goes through a single loop, with SCOPED_TRACE naming the case that
// failed. The steps inside a test build on each other: later expectations rely on keys, values and
// handles left by earlier lines, so reordering them changes what is tested. Key objects hold the
// handles, and raw handles appear only where closing or handle identity is itself under test.
std::vector<BYTE> asBytes(const std::string& text) { return std::vector<BYTE>(text.begin(), text.end()); }

TEST(RegistryKeys, CreateMakesEveryLevelAndTellsNewFromExisting) {
  Key key;
  DWORD disposition = 0;
  ASSERT_EQ(create(HKEY_CURRENT_USER, "Software\\Zamo\\Deep\\Leaf", key, &disposition), ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  // The same call again finds the whole path in place, so only the disposition changes, not the
  // result code.
  ASSERT_EQ(create(HKEY_CURRENT_USER, "Software\\Zamo\\Deep\\Leaf", key, &disposition), ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);

  // None of these levels was asked for by itself; opening each one shows that creating the leaf
  // made real keys on the way.
  for (const char* level : {"Software", "Software\\Zamo", "Software\\Zamo\\Deep"}) {
    Key opened;
    EXPECT_EQ(open(HKEY_CURRENT_USER, level, opened), ERROR_SUCCESS) << level;
  }
  // The hives are separate trees.
  Key other;
  EXPECT_EQ(open(HKEY_LOCAL_MACHINE, "Software\\Zamo", other), ERROR_FILE_NOT_FOUND);
  // A failed open must hand back a null handle, so that a caller cannot go on with something that
  // looks like a key.
  EXPECT_EQ(other.get(), nullptr);
  EXPECT_EQ(open(HKEY_CURRENT_USER, "Software\\Zamo\\Missing", other), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(other.get(), nullptr);
}

TEST(RegistryKeys, SubKeyPathForms) {
  Key alpha, beta;
  ASSERT_EQ(create(HKEY_CURRENT_USER, "Alpha", alpha), ERROR_SUCCESS);
  ASSERT_EQ(create(alpha.get(), "Beta", beta), ERROR_SUCCESS);
  // Each key stores its own name under "which", so reading that value later tells which key a path
  // led to.
  ASSERT_EQ(setString(alpha.get(), "which", "alpha"), ERROR_SUCCESS);
  ASSERT_EQ(setString(beta.get(), "which", "beta"), ERROR_SUCCESS);

  // One leading backslash and trailing backslashes are ignored, and a path with nothing else in it
  // means the starting key itself. An empty level between two names is an error: the literal
  // "Beta\\\\Gamma" holds two backslashes in a row. A null `which` marks the cases in which no key
  // opens.
  struct Case {
    const char* subKey;
    LONG error;
    const char* which;  // the key that opened
  } cases[] = {
      {"Beta", ERROR_SUCCESS, "beta"},
      {"BETA", ERROR_SUCCESS, "beta"},
      {"\\Beta", ERROR_SUCCESS, "beta"},
      {"Beta\\", ERROR_SUCCESS, "beta"},
      {"Beta\\\\", ERROR_SUCCESS, "beta"},
      {"", ERROR_SUCCESS, "alpha"},
      {nullptr, ERROR_SUCCESS, "alpha"},
      {"\\", ERROR_SUCCESS, "alpha"},
      {"Beta\\\\Gamma", ERROR_INVALID_PARAMETER, nullptr},
      {"Gamma", ERROR_FILE_NOT_FOUND, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subKey ? c.subKey : "(null)");
    Key opened;
    ASSERT_EQ(open(alpha.get(), c.subKey, opened), c.error);
    if (c.which) {
      // A new handle, not the one passed in: closing it leaves alpha usable.
      EXPECT_NE(opened.get(), alpha.get());
      EXPECT_EQ(string(opened.get(), "which"), c.which);
    }
  }
  // Creating refuses the same malformed path and makes nothing.
  Key made;
  EXPECT_EQ(create(alpha.get(), "New\\\\Level", made), ERROR_INVALID_PARAMETER);
  // "New" is a valid first level, yet it must not exist: the whole path has to be checked before
  // any level is created.
  EXPECT_EQ(open(alpha.get(), "New", made), ERROR_FILE_NOT_FOUND);
  // Alpha's own handle still works after all the handles opened from it in the loop have gone.
  EXPECT_EQ(string(alpha.get(), "which"), "alpha");
}

// An empty kernel object, used to put a handle that is not a registry key into the handle table.
struct NotAKey : winsys::KernelObject {};

TEST(RegistryKeys, HandlesAreCheckedAndCloseOnce) {
  Key key;
  ASSERT_EQ(create(HKEY_CURRENT_USER, "Handles", key), ERROR_SUCCESS);
  // Takes the handle out of the Key, so that the explicit closes below are the only ones made on
  // it.
  HKEY raw = key.release();
  EXPECT_EQ(RegCloseKey(raw), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(raw), ERROR_INVALID_HANDLE);
  EXPECT_EQ(setDword(raw, "n", 1), ERROR_INVALID_HANDLE);

  // Another kind of handle is no key, and a key call leaves it alone.
  HANDLE other = winsys::insertHandle(std::make_shared<NotAKey>());
  // The cast only satisfies the compiler; the call has to look at the kind of object behind the
  // handle to refuse it.
  EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(other)), ERROR_INVALID_HANDLE);
  EXPECT_EQ(setDword(reinterpret_cast<HKEY>(other), "n", 1), ERROR_INVALID_HANDLE);
  // Succeeds only if the refused RegCloseKey above did not remove the handle.
  EXPECT_TRUE(CloseHandle(other));

  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);  // the hives stay usable
  EXPECT_EQ(setDword(HKEY_CURRENT_USER, "n", 1), ERROR_SUCCESS);
  // A made-up value that names no hive is refused instead of being treated as one.
  EXPECT_EQ(setDword(reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000007u)), "n", 1), ERROR_INVALID_HANDLE);
}

TEST(RegistryKeys, DeletedKeyFailsThroughHandlesStillOpen) {
  Key leaf;
  ASSERT_EQ(create(HKEY_CURRENT_USER, "Doomed\\Leaf", leaf), ERROR_SUCCESS);
  ASSERT_EQ(setDword(leaf.get(), "n", 1), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, "Doomed"), ERROR_SUCCESS);

  Key child;
  char name[16];
  DWORD length = sizeof name;
  // Writing, reading, creating below and enumerating are each tried, since each has to notice the
  // deletion by itself.
  EXPECT_EQ(setDword(leaf.get(), "n", 2), ERROR_KEY_DELETED);
  EXPECT_EQ(RegQueryValueExA(leaf.get(), "n", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  EXPECT_EQ(create(leaf.get(), "Child", child), ERROR_KEY_DELETED);
  EXPECT_EQ(RegEnumKeyExA(leaf.get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);

  // A new key of the same name is another key.
  Key again;
  ASSERT_EQ(create(HKEY_CURRENT_USER, "Doomed\\Leaf", again), ERROR_SUCCESS);
  // The old handle stays tied to the deleted key and not to its path, even now that the path
  // exists again.
  EXPECT_EQ(setDword(leaf.get(), "n", 3), ERROR_KEY_DELETED);
  // Empty on two counts: the old value 1 did not return with the name, and the refused write of 3
  // did not land here.
  EXPECT_EQ(bytes(again.get(), "n"), std::nullopt);
}

TEST(RegistryKeys, DeleteKeyRefusesParentsAndHives) {
  Key top, leaf;
  ASSERT_EQ(create(HKEY_CURRENT_USER, "Tree\\Leaf", leaf), ERROR_SUCCESS);
  ASSERT_EQ(setDword(leaf.get(), "n", 1), ERROR_SUCCESS);
  // A key that still has a subkey is refused; the same call succeeds further down, once the leaf
  // is gone.
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Tree"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Tree\\Missing"), ERROR_FILE_NOT_FOUND);
  // An empty path names the hive itself, which cannot be deleted.
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);
  // The handle in `leaf` is still open here, and that does not hold up the deletion.
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Tree\\Leaf"), ERROR_SUCCESS);
  EXPECT_EQ(open(HKEY_CURRENT_USER, "Tree\\Leaf", leaf), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Tree"), ERROR_SUCCESS);

  // Deleting a tree from the key itself empties it and keeps it.
  Key sub;
  ASSERT_EQ(create(HKEY_CURRENT_USER, "Kept\\A\\B", sub), ERROR_SUCCESS);
  // Creating an existing key simply opens it, so `top` refers to the parent of A made on the line
  // above.
  ASSERT_EQ(create(HKEY_CURRENT_USER, "Kept", top), ERROR_SUCCESS);
  ASSERT_EQ(setDword(top.get(), "n", 1), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteTreeA(top.get(), nullptr), ERROR_SUCCESS);
  EXPECT_EQ(subKeyNames(top.get()), std::vector<std::string>{});
  EXPECT_EQ(valueNames(top.get()), std::vector<std::string>{});
  EXPECT_EQ(setDword(top.get(), "n", 2), ERROR_SUCCESS);
  // B lay two levels below the emptied key, so the deletion reached the whole depth and not just
  // the direct children.
  EXPECT_EQ(setDword(sub.get(), "n", 2), ERROR_KEY_DELETED);
  EXPECT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, "Kept\\Missing"), ERROR_FILE_NOT_FOUND);
}

TEST(RegistryValues, EachTypeComesBackAsStored) {
  Key key;
  ASSERT_EQ(create(HKEY_CURRENT_USER, "Values", key), ERROR_SUCCESS);
  // Four different bytes, so that any change of byte order or lost byte shows in the comparison.
  const DWORD number = 0xA1B2C3D4;
  const std::vector<BYTE> numberBytes(reinterpret_cast<const BYTE*>(&number),
                                      reinterpret_cast<const BYTE*>(&number) + 4);
  // Strings built with an explicit length include the terminating zero: "hello" with length 6 is
  // five letters and the zero. "unterminated" has none and must come back as its 8 bytes, and the
  // %HOME% in "path" must come back unexpanded.
  struct Case {
    const char* name;
    DWORD type;
    std::vector<BYTE> data;
  } cases[] = {
      {"text", REG_SZ, asBytes(std::string("hello", 6))},
      {"unterminated", REG_SZ, asBytes("as given")},
      {"path", REG_EXPAND_SZ, asBytes(std::string("%HOME%\\x", 9))},
      {"number", REG_DWORD, numberBytes},
      {"blob", REG_BINARY, {0x00, 0xFF, 0x00, 0x7F, 0x80}},
      {"empty", REG_BINARY, {}},
      {"", REG_SZ, asBytes(std::string("default", 8))},
  };
  // Everything is stored before anything is read, so a value that overwrote another would be
  // noticed. The empty case may pass a null pointer, which is accepted because its size is 0.
  for (const Case& c : cases)
    ASSERT_EQ(RegSetValueExA(key.get(), c.name, 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size())),
              ERROR_SUCCESS)
        << c.name;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DWORD type = 0;
    EXPECT_EQ(bytes(key.get(), c.name, &type), c.data);
    EXPECT_EQ(type, c.type);
    // Type and size only.
    DWORD size = 0;
    type = 0;
    // With no data buffer the call succeeds and reports the size, instead of asking for more room.
    ASSERT_EQ(RegQueryValueExA(key.get(), c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, c.data.size());
    EXPECT_EQ(type, c.type);
  }
  // The default value is also reached through a null name.
  EXPECT_EQ(bytes(key.get(), nullptr), cases[6].data);

  // Overwriting may change the type; deleting removes the value only once.
  ASSERT_EQ(setDword(key.get(), "text", 7), ERROR_SUCCESS);
  DWORD type = 0;
  // The size drops from the 6 bytes of "hello" to 4, so the new data replaced the old completely.
  EXPECT_EQ(bytes(key.get(), "text", &type)->size(), 4u);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(RegDeleteValueA(key.get(), "text"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(key.get(), "text"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryValueExA(key.get(), "text", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
  // A null pointer with a size above zero is an error, unlike the empty value stored earlier.
  EXPECT_EQ(RegSetValueExA(key.get(), "bad", 0, REG_BINARY, nullptr, 4), ERROR_NOACCESS);
}

TEST(RegistryValues, TooSmallBuffersAskForMore) {
  Key key, sub;
  ASSERT_EQ(create(HKEY_CURRENT_USER, "Small", key), ERROR_SUCCESS);
  ASSERT_EQ(create(key.get(), "Subkey", sub), ERROR_SUCCESS);
  ASSERT_EQ(setString(key.get(), "Greeting", "good morning"), ERROR_SUCCESS);  // 13 bytes

  BYTE data[32];
  // Goes in as the capacity of the buffer and comes out as the size of the data. The refused call
  // below turns 4 into 13, which the next call then passes as its capacity; `data` has room for
  // 32.
  DWORD size = 4;
  EXPECT_EQ(RegQueryValueExA(key.get(), "Greeting", nullptr, nullptr, data, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 13u);
  EXPECT_EQ(RegQueryValueExA(key.get(), "Greeting", nullptr, nullptr, data, &size), ERROR_SUCCESS);
  EXPECT_STREQ(reinterpret_cast<char*>(data), "good morning");

  // Names count characters: the buffer must hold the terminating zero as well.
  char name[8];
  DWORD length = 6;  // "Subkey" without room for the zero
  EXPECT_EQ(RegEnumKeyExA(key.get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  // Set afresh after the refusal. The required capacity is 7, but a successful call reports 6,
  // because the returned length leaves out the zero.
  length = 7;
  EXPECT_EQ(RegEnumKeyExA(key.get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(length, 6u);
  EXPECT_STREQ(name, "Subkey");

  // "Greeting" has 8 characters and needs 9 with the zero, so it just misses fitting in `name`.
  length = 8;
  EXPECT_EQ(RegEnumValueA(key.get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  char longName[16];
  length = sizeof longName;
  // Now the name fits and the data does not: 5 bytes are offered for 13. The error is the same,
  // and `size` tells how much is needed.
  size = 5;
  DWORD type = 0;
  EXPECT_EQ(RegEnumValueA(key.get(), 0, longName, &length, nullptr, &type, data, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 13u);
  // Only the name length is restored; `size` already holds the 13 reported by the call before.
  length = sizeof longName;
  EXPECT_EQ(RegEnumValueA(key.get(), 0, longName, &length, nullptr, &type, data, &size), ERROR_SUCCESS);
  EXPECT_STREQ(longName, "Greeting");
  EXPECT_EQ(length, 8u);
  EXPECT_EQ(type, REG_SZ);
}

TEST(RegistryValues, GetValueRefusesTypesOutsideTheFilter) {
  Key key;
  ASSERT_EQ(create(HKEY_CURRENT_USER, "Typed\\Inner", key), ERROR_SUCCESS);
  ASSERT_EQ(setString(key.get(), "text", "12"), ERROR_SUCCESS);
  ASSERT_EQ(setDword(key.get(), "number", 12), ERROR_SUCCESS);
  const BYTE four[] = {12, 0, 0, 0};
  // blob4 and blob3 hold the same leading bytes and differ only in length, which is what separates
  // their results under RRF_RT_DWORD.
  ASSERT_EQ(RegSetValueExA(key.get(), "blob4", 0, REG_BINARY, four, 4), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key.get(), "blob3", 0, REG_BINARY, four, 3), ERROR_SUCCESS);
  // Two bytes are stored, leaving out the zero of the literal, so that a read has something to
  // add.
  ASSERT_EQ(RegSetValueExA(key.get(), "bare", 0, REG_SZ, reinterpret_cast<const BYTE*>("ab"), 2), ERROR_SUCCESS);

  // RRF_RT_DWORD admits binary data as well, but only at the size of a DWORD: blob4 passes, while
  // blob3, with 3 bytes, is a mismatch and not an unsupported type. Flags of 0 permit no type at
  // all and are an invalid parameter. The expected data is compared only in the cases that
  // succeed.
  struct Case {
    const char* name;
    DWORD flags;
    LONG error;
    std::vector<BYTE> data;
  } cases[] = {
      {"text", RRF_RT_REG_DWORD, ERROR_UNSUPPORTED_TYPE, {}},
      {"number", RRF_RT_REG_SZ, ERROR_UNSUPPORTED_TYPE, {}},
      {"number", RRF_RT_REG_DWORD, ERROR_SUCCESS, {12, 0, 0, 0}},
      {"blob4", RRF_RT_DWORD, ERROR_SUCCESS, {12, 0, 0, 0}},
      {"blob3", RRF_RT_DWORD, ERROR_DATATYPE_MISMATCH, {}},
      {"blob3", RRF_RT_REG_BINARY, ERROR_SUCCESS, {12, 0, 0}},
      {"text", RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ, ERROR_SUCCESS, {'1', '2', 0}},
      {"bare", RRF_RT_REG_SZ, ERROR_SUCCESS, {'a', 'b', 0}},  // the missing zero is added
      {"number", RRF_RT_ANY, ERROR_SUCCESS, {12, 0, 0, 0}},
      {"missing", RRF_RT_ANY, ERROR_FILE_NOT_FOUND, {}},
      {"number", 0, ERROR_INVALID_PARAMETER, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.flags));
    BYTE data[8];
    // Filled with a byte that is not zero, so zeros found after a failure must have been written
    // by the call.
    std::memset(data, 0xEE, sizeof data);
    DWORD size = sizeof data;
    ASSERT_EQ(RegGetValueA(HKEY_CURRENT_USER, "Typed\\Inner", c.name, c.flags | RRF_ZEROONFAILURE, nullptr, data,
                           &size),
              c.error);
    // On success only the reported bytes count. On failure all 8 bytes must be zero, not just
    // those the value would have filled.
    if (c.error == ERROR_SUCCESS)
      EXPECT_EQ(std::vector<BYTE>(data, data + size), c.data);
    else
      EXPECT_EQ(std::vector<BYTE>(data, data + sizeof data), std::vector<BYTE>(sizeof data, 0));
  }
  // The size of a string includes the zero that a read adds.
  DWORD size = 0;
  EXPECT_EQ(RegGetValueA(key.get(), nullptr, "bare", RRF_RT_REG_SZ, nullptr, nullptr, &size), ERROR_SUCCESS);
  // Two stored bytes and the added zero, so a buffer allocated from this answer is large enough
  // for the read.
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(RegGetValueA(HKEY_CURRENT_USER, "Typed\\Missing", "text", RRF_RT_ANY, nullptr, nullptr, &size),
            ERROR_FILE_NOT_FOUND);
}

TEST(RegistryEnumeration, SubKeysSortedValuesInInsertionOrder) {
  Key key;
  ASSERT_EQ(create(HKEY_CURRENT_USER, "Order", key), ERROR_SUCCESS);
  // Created out of order and in mixed case, so neither insertion order nor a plain byte comparison
  // gives the expected list.
  for (const char* name : {"beta", "_under", "Alpha", "gamma", "Zeta"}) {
    Key sub;
    ASSERT_EQ(create(key.get(), name, sub), ERROR_SUCCESS);
  }
  // Compared upper-cased, so '_' sorts after the letters.
  EXPECT_EQ(subKeyNames(key.get()), (std::vector<std::string>{"Alpha", "beta", "gamma", "Zeta", "_under"}));

  ASSERT_EQ(setString(key.get(), "second", "x"), ERROR_SUCCESS);
  ASSERT_EQ(setString(key.get(), "first", "x"), ERROR_SUCCESS);
  ASSERT_EQ(setString(key.get(), "gone", "x"), ERROR_SUCCESS);
  ASSERT_EQ(setString(key.get(), "third", "x"), ERROR_SUCCESS);
  ASSERT_EQ(setString(key.get(), "second", "a longer text"), ERROR_SUCCESS);  // keeps its place
  // Removed from the middle to show that enumeration closes the gap: "third" moves up and the
  // indexes still run without holes.
  ASSERT_EQ(RegDeleteValueA(key.get(), "gone"), ERROR_SUCCESS);
  ASSERT_EQ(setString(key.get(), "last", "x"), ERROR_SUCCESS);
  EXPECT_EQ(valueNames(key.get()), (std::vector<std::string>{"second", "first", "third", "last"}));

  char name[32];
  DWORD length = sizeof name;
  // Five subkeys have indexes 0 to 4, so 5 is the first one past the end; for the four values
  // below it is 4.
  EXPECT_EQ(RegEnumKeyExA(key.get(), 5, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  length = sizeof name;
  EXPECT_EQ(RegEnumValueA(key.get(), 4, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

  // The name maxima leave out the terminating zero, while the largest value size counts stored
  // bytes, zero included. The deleted "gone" must not appear in any of these figures.
  DWORD subKeys = 0, maxSubKey = 0, values = 0, maxValueName = 0, maxValue = 0;
  ASSERT_EQ(RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, &values,
                             &maxValueName, &maxValue, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 5u);
  EXPECT_EQ(maxSubKey, 6u);  // "_under"
  EXPECT_EQ(values, 4u);
  EXPECT_EQ(maxValueName, 6u);  // "second"
  EXPECT_EQ(maxValue, 14u);     // "a longer text" and its zero
}

TEST(RegistryNames, LookupIgnoresCaseAndKeepsTheFirstSpelling) {
  Key key, again;
  ASSERT_EQ(create(HKEY_CURRENT_USER, "Software\\MixedCase", key), ERROR_SUCCESS);
  DWORD disposition = 0;
  ASSERT_EQ(create(HKEY_CURRENT_USER, "SOFTWARE\\mixedCASE", again, &disposition), ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  Key software;
  ASSERT_EQ(open(HKEY_CURRENT_USER, "software", software), ERROR_SUCCESS);
  // One entry in its first spelling: the second create neither added a key nor renamed this one.
  EXPECT_EQ(subKeyNames(software.get()), std::vector<std::string>{"MixedCase"});

  ASSERT_EQ(setString(key.get(), "WindowTitle", "first"), ERROR_SUCCESS);
  EXPECT_EQ(string(again.get(), "WINDOWTITLE"), "first");
  // Writes through the other handle and in another spelling; the data is replaced, while the name
  // keeps the case it was first stored with.
  ASSERT_EQ(setString(again.get(), "windowtitle", "second"), ERROR_SUCCESS);
  EXPECT_EQ(valueNames(key.get()), std::vector<std::string>{"WindowTitle"});
  EXPECT_EQ(string(key.get(), "WindowTitle"), "second");
  EXPECT_EQ(RegDeleteValueA(key.get(), "WINDOWtitle"), ERROR_SUCCESS);
  EXPECT_EQ(valueNames(key.get()), std::vector<std::string>{});
}

TEST(RegistryAccess, HandleWithoutSetValueRefusesWrites) {
  Key writable, readOnly;
  ASSERT_EQ(create(HKEY_CURRENT_USER, "Guarded", writable, nullptr, KEY_WRITE), ERROR_SUCCESS);
  ASSERT_EQ(setDword(writable.get(), "n", 1), ERROR_SUCCESS);
  // The extra KEY_WOW64_64KEY bit must be accepted and must not widen the access granted.
  ASSERT_EQ(open(HKEY_CURRENT_USER, "Guarded", readOnly, KEY_READ | KEY_WOW64_64KEY), ERROR_SUCCESS);
  EXPECT_EQ(setDword(readOnly.get(), "n", 2), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValueA(readOnly.get(), "n"), ERROR_ACCESS_DENIED);
  // Still 1: the refused write and the refused delete both left the value alone.
  EXPECT_EQ(bytes(readOnly.get(), "n"), (std::vector<BYTE>{1, 0, 0, 0}));
}

TEST(RegistryFaults, InjectedFailuresCountDown) {
  Key key;
  ASSERT_EQ(create(HKEY_CURRENT_USER, "Faults", key), ERROR_SUCCESS);
  // The last argument is the number of calls that will fail; after two failures the third write
  // goes through.
  winsys::injectRegistryFailure("RegSetValueExA", ERROR_CANTWRITE, 2);
  EXPECT_EQ(setDword(key.get(), "n", 1), ERROR_CANTWRITE);
  // Shows two things: the failed write stored nothing, and a call of another name is neither hit
  // nor counted.
  EXPECT_EQ(RegQueryValueExA(key.get(), "n", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(setDword(key.get(), "n", 1), ERROR_CANTWRITE);
  EXPECT_EQ(setDword(key.get(), "n", 1), ERROR_SUCCESS);

  // RegCreateKeyA goes through RegCreateKeyExA; "*" hits whatever comes next.
  Key made;
  winsys::injectRegistryFailure("RegCreateKeyExA", ERROR_ACCESS_DENIED, 1);
  EXPECT_EQ(RegCreateKeyA(key.get(), "Sub", made.out()), ERROR_ACCESS_DENIED);
  EXPECT_EQ(made.get(), nullptr);
  winsys::injectRegistryFailure("*", ERROR_CANTREAD, 1);
  // An empty path opens the key itself and would normally succeed, so this error can only be the
  // injected one.
  EXPECT_EQ(open(key.get(), "", made), ERROR_CANTREAD);
  EXPECT_EQ(open(key.get(), "", made), ERROR_SUCCESS);

  winsys::injectRegistryFailure("RegDeleteValueA", ERROR_CANTWRITE, 5);
  // A count of 0 cancels the five failures set up just before; left pending, they would hit later
  // deletes in this process.
  winsys::injectRegistryFailure("RegDeleteValueA", ERROR_CANTWRITE, 0);
  EXPECT_EQ(RegDeleteValueA(key.get(), "n"), ERROR_SUCCESS);
}

TEST(RegistryWide, ReadsWhatTheNarrowFormsWrote) {
  Key key;
  ASSERT_EQ(create(HKEY_LOCAL_MACHINE, "Software\\Größe\\Ünïcode ✓", key), ERROR_SUCCESS);
  ASSERT_EQ(setString(key.get(), "Grüße", "Grüße"), ERROR_SUCCESS);
  ASSERT_EQ(setDword(key.get(), "number", 7), ERROR_SUCCESS);

  Key parent;
  // Only the ASCII letters change case here; ö and ß stay as they were stored, so this lookup
  // needs no more than ASCII case folding.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\GRößE", 0, KEY_READ, parent.out()), ERROR_SUCCESS);
  char16_t name[16];
  DWORD length = 9;  // the name is 9 UTF-16 units: no room for the zero
  EXPECT_EQ(RegEnumKeyExW(parent.get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  length = 10;
  ASSERT_EQ(RegEnumKeyExW(parent.get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  // The length is 9 UTF-16 units without the zero. The same name takes 13 bytes in UTF-8, so the
  // count is made after conversion.
  EXPECT_EQ(std::u16string(name, length), u"Ünïcode ✓");
  length = 10;
  EXPECT_EQ(RegEnumKeyExW(parent.get(), 1, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

  Key wide;
  ASSERT_EQ(RegOpenKeyExW(parent.get(), u"ÜNïCODE ✓", 0, KEY_READ, wide.out()), ERROR_SUCCESS);
  DWORD type = 0, size = 0;
  ASSERT_EQ(RegQueryValueExW(wide.get(), u"Grüße", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 12u);  // five characters and the zero
  char16_t text[6];
  // Ten bytes hold the five characters but not the zero, so the read is refused and `size` becomes
  // 12, exactly the size of `text` for the retry.
  size = 10;
  EXPECT_EQ(RegQueryValueExW(wide.get(), u"Grüße", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, 12u);
  ASSERT_EQ(RegQueryValueExW(wide.get(), u"Grüße", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size),
            ERROR_SUCCESS);
  // Compares six units, so the terminating zero is checked along with the letters.
  EXPECT_EQ(std::u16string(text, 6), std::u16string(u"Grüße", 6));
  DWORD number = 0;
  size = sizeof number;
  // Only strings are converted for the wide call; the number comes back as its 4 bytes.
  ASSERT_EQ(RegQueryValueExW(wide.get(), u"NUMBER", nullptr, &type, reinterpret_cast<BYTE*>(&number), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(number, 7u);
  EXPECT_EQ(type, REG_DWORD);
}

}  // namespace
