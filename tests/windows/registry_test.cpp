// The registry of Windows itself, under Wine: the program's registry operations, the Run
// value of the autostart, and the errors a user sees.
#include "settings/autostart.h"
#include "store/windows_registry.h"
#include "text/error.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace quelvar {
namespace {

constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// A key of the test's own under HKEY_CURRENT_USER, gone before and after.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, kRoot); }
    void TearDown() override {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, kRoot);
        WindowsRegistry run;
        if (run.OpenKey(kRunKey, false))
            for (const char* name : {"Quelvar", "QuelvarTest", "Other"})
                run.DeleteValue(name);
    }
    static constexpr const wchar_t* kRoot = L"Software\\QuelvarTest";
    static constexpr const char* kKey = "Software\\QuelvarTest\\Design";

    // Stores raw data of any type, as another program may have.
    static void SetRaw(const char* key, const wchar_t* name, DWORD type, const void* data,
                       DWORD size) {
        HKEY handle = nullptr;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, WideFromCp1252(key).c_str(), 0, nullptr, 0,
                                    KEY_ALL_ACCESS, nullptr, &handle, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(::RegSetValueExW(handle, name, 0, type, static_cast<const BYTE*>(data), size),
                  ERROR_SUCCESS);
        ::RegCloseKey(handle);
    }
    static DWORD TypeOf(const char* key, const wchar_t* name) {
        DWORD type = REG_NONE;
        ::RegGetValueW(HKEY_CURRENT_USER, WideFromCp1252(key).c_str(), name, RRF_RT_ANY, &type,
                       nullptr, nullptr);
        return type;
    }
};

TEST_F(RegistryTest, TextsGoInAsRegSzAndComeBackUnchanged) {
    WindowsRegistry registry;
    EXPECT_FALSE(registry.OpenKey(kKey, false)) << "opened a key that does not exist";
    ASSERT_TRUE(registry.OpenKey(kKey, true));
    EXPECT_FALSE(registry.ValueExists("Nr"));
    EXPECT_EQ(registry.ReadString("Nr"), "");
    // Windows-1252 text with umlauts and a Euro sign, as the program holds it.
    const std::string text = "Gr\xFC\xDF"
                             "e \x80 -5";
    registry.WriteString("Nr", text);
    registry.CloseKey();
    EXPECT_EQ(TypeOf(kKey, L"Nr"), static_cast<DWORD>(REG_SZ));

    WindowsRegistry again;
    ASSERT_TRUE(again.OpenKey(kKey, false));
    EXPECT_TRUE(again.ValueExists("Nr"));
    EXPECT_TRUE(again.ValueExists("nR")) << "value names ignore case";
    EXPECT_EQ(again.ReadString("Nr"), text);
}

TEST_F(RegistryTest, OnlyTextsAreReadAsText) {
    const DWORD number = 5;
    SetRaw(kKey, L"Dword", REG_DWORD, &number, sizeof number);
    const wchar_t expand[] = L"%TEMP%\\x";
    SetRaw(kKey, L"Expand", REG_EXPAND_SZ, expand, sizeof expand);
    const wchar_t withNul[] = L"2\0rest";
    SetRaw(kKey, L"WithNul", REG_SZ, withNul, sizeof withNul);
    SetRaw(kKey, L"Empty", REG_BINARY, nullptr, 0);

    WindowsRegistry registry;
    ASSERT_TRUE(registry.OpenKey(kKey, false));
    try {
        registry.ReadString("Dword");
        ADD_FAILURE() << "a DWORD was read as text";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Ungültiger Datentyp für 'Dword'");
    }
    EXPECT_EQ(registry.ReadString("Expand"), "%TEMP%\\x") << "not expanded";
    EXPECT_EQ(registry.ReadString("WithNul"), "2");
    EXPECT_EQ(registry.ReadString("Empty"), "")
        << "a value without data is empty, whatever its type";
}

// A text of 10 million characters (20 MB): refused by its size before its data is read, as
// start-up reads it as well; a text just within the bound is read whole.
TEST_F(RegistryTest, AHugeTextIsRefusedUnread) {
    const std::wstring huge(10000000, L'7');
    SetRaw(kKey, L"WertLeft", REG_SZ, huge.c_str(),
           static_cast<DWORD>((huge.size() + 1) * sizeof(wchar_t)));
    const std::wstring within(kMaxValueBytes / sizeof(wchar_t) - 1, L'7');
    SetRaw(kKey, L"WertTop", REG_SZ, within.c_str(), static_cast<DWORD>(kMaxValueBytes));
    const std::string refused = "Der Wert 'WertLeft' ist größer als 16 MiB und wird nicht gelesen";

    WindowsRegistry registry;
    ASSERT_TRUE(registry.OpenKey(kKey, false));
    EXPECT_TRUE(registry.ValueExists("WertLeft"));
    try {
        registry.ReadString("WertLeft");
        ADD_FAILURE() << "a text of 20 MB was read";
    } catch (const Error& e) {
        EXPECT_EQ(e.what(), refused);
        EXPECT_EQ(ErrorBoxText(e.what()), refused + ".");
    }
    EXPECT_EQ(registry.ReadString("WertTop"), std::string(within.size(), '7'));
    RegistrySettings settings;
    try {
        settings.ReadString(kKey, "WertLeft");
        ADD_FAILURE() << "the store read a text of 20 MB";
    } catch (const Error& e) {
        EXPECT_EQ(e.what(), refused);
    }
}

TEST_F(RegistryTest, AFailedWriteSaysSoInGerman) {
    WindowsRegistry registry;
    try {
        registry.WriteString("Nr", "2");
        ADD_FAILURE() << "wrote without an open key";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Fehler beim Setzen der Daten für 'Nr'");
    }
    // A key opened for reading only cannot be written through.
    SetRaw(kKey, L"Nr", REG_SZ, L"1", 4);
    HKEY readOnly = nullptr;
    ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\QuelvarTest\\Design", 0, KEY_READ,
                              &readOnly),
              ERROR_SUCCESS);
    EXPECT_NE(::RegSetValueExW(readOnly, L"Nr", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"2"), 4),
              ERROR_SUCCESS);
    ::RegCloseKey(readOnly);
}

TEST_F(RegistryTest, DeletingAKeyTakesEverythingBelowAndNothingBeside) {
    SetRaw("Software\\QuelvarTest\\Position\\Left", L"WertLeft", REG_SZ, L"5", 4);
    SetRaw("Software\\QuelvarTest\\Position\\Top", L"WertTop", REG_SZ, L"6", 4);
    SetRaw("Software\\QuelvarTestOther", L"Keep", REG_SZ, L"1", 4);
    WindowsRegistry registry;
    ASSERT_TRUE(registry.OpenKey("Software", true));
    EXPECT_FALSE(registry.DeleteKey("")) << "an empty name would empty the open key";
    EXPECT_TRUE(registry.DeleteKey("QuelvarTest"));
    EXPECT_FALSE(registry.DeleteKey("QuelvarTest")) << "nothing left to delete";
    registry.CloseKey();
    WindowsRegistry check;
    EXPECT_FALSE(check.OpenKey("Software\\QuelvarTest", false));
    ASSERT_TRUE(check.OpenKey("Software\\QuelvarTestOther", false));
    EXPECT_TRUE(check.ValueExists("Keep"));
    ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\QuelvarTestOther");
}

TEST_F(RegistryTest, AutostartIsTheQuotedPathUnderTheRunKey) {
    const std::filesystem::path unused;
    WindowsRegistry run;
    if (run.OpenKey(kRunKey, false))
        run.DeleteValue("Quelvar");
    run.CloseKey();
    SetRaw(kRunKey, L"Other", REG_SZ, L"x", 4);

    EXPECT_FALSE(AutostartValueExists(unused, "Quelvar"));
    const std::string path = "C:\\Program Files\\Qu\xC3\xA4lvar\\Quelvar.exe"; // UTF-8
    WriteAutostart(unused, "Quelvar", QuoteExecArgument(path));
    EXPECT_TRUE(AutostartValueExists(unused, "Quelvar"));
    EXPECT_TRUE(AutostartValueExists(unused, "QUELVAR")) << "the registry ignores case";
    wchar_t data[256] = {};
    DWORD size = sizeof data;
    ASSERT_EQ(::RegGetValueW(HKEY_CURRENT_USER,
                             L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", L"Quelvar",
                             RRF_RT_REG_SZ, nullptr, data, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(data), L"\"C:\\Program Files\\Qu\u00e4lvar\\Quelvar.exe\"");

    // A value of another type, or written in another case, counts as on and is removed.
    DeleteAutostart(unused, "Quelvar");
    EXPECT_FALSE(AutostartValueExists(unused, "Quelvar"));
    const DWORD number = 1;
    SetRaw(kRunKey, L"qUELVAR", REG_DWORD, &number, sizeof number);
    EXPECT_TRUE(AutostartValueExists(unused, "Quelvar"));
    DeleteAutostart(unused, "Quelvar");
    EXPECT_FALSE(AutostartValueExists(unused, "Quelvar"));
    DeleteAutostart(unused, "Quelvar"); // nothing there: no error

    // Other programs' values stay.
    ASSERT_TRUE(run.OpenKey(kRunKey, false));
    EXPECT_TRUE(run.ValueExists("Other"));
}

} // namespace
} // namespace quelvar
