// Reads the resources back from the built quarvel.exe, by type, id and
// language, as Windows and the program find them.
#include "res/resource.h"
#include "tree/control/FolderTreeCtrl.h"

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <string>
#include <vector>

namespace {

constexpr WORD kEnglishUs = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
constexpr WORD kChinesePrc = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);

class Exe : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring path = self;
        path = path.substr(0, path.find_last_of(L'\\')) + L"\\..\\app\\quarvel.exe";
        exePath = new std::wstring(path);
        module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    }
    static void TearDownTestSuite()
    {
        FreeLibrary(module);
        delete exePath;
    }

    // The resource's bytes, found only under exactly this language.
    static std::vector<BYTE> Resource(const wchar_t* type, UINT id, WORD language)
    {
        HRSRC found = FindResourceExW(module, type, MAKEINTRESOURCEW(id), language);
        if (!found)
            return {};
        const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
        return std::vector<BYTE>(data, data + SizeofResource(module, found));
    }

    static inline HMODULE module = nullptr;
    static inline std::wstring* exePath = nullptr;
};

// A reader over an extended dialog template.
class TemplateReader {
public:
    explicit TemplateReader(const std::vector<BYTE>& data) : m_data(data) {}
    WORD Word() { return Read<WORD>(); }
    DWORD Dword() { return Read<DWORD>(); }
    short Short() { return Read<short>(); }
    // A string or an ordinal (shown as "#n").
    std::wstring SzOrOrdinal()
    {
        Align(2);
        if (Peek() == 0xFFFF) {
            Word();
            return L"#" + std::to_wstring(Word());
        }
        return Sz();
    }
    std::wstring Sz()
    {
        std::wstring text;
        for (WORD ch = Word(); ch; ch = Word())
            text += static_cast<wchar_t>(ch);
        return text;
    }
    void Align(size_t to) { m_at = (m_at + to - 1) / to * to; }
    BYTE Byte() { return m_data.at(m_at++); }

private:
    WORD Peek() const { return *reinterpret_cast<const WORD*>(&m_data.at(m_at)); }
    template <class T>
    T Read()
    {
        T value;
        std::memcpy(&value, &m_data.at(m_at), sizeof(T));
        m_at += sizeof(T);
        return value;
    }
    const std::vector<BYTE>& m_data;
    size_t m_at = 0;
};

struct Control {
    DWORD helpId, exStyle, style;
    short x, y, cx, cy;
    int id;
    std::wstring className, title;
    WORD extra;
};

struct Dialog {
    DWORD helpId, exStyle, style;
    short x, y, cx, cy;
    std::wstring menu, className, caption;
    WORD pointSize, weight;
    BYTE italic, charset;
    std::wstring font;
    std::vector<Control> controls;
};

Dialog ParseDialog(const std::vector<BYTE>& data)
{
    TemplateReader reader(data);
    Dialog dialog{};
    EXPECT_EQ(reader.Word(), 1);      // version
    EXPECT_EQ(reader.Word(), 0xFFFF); // extended template
    dialog.helpId = reader.Dword();
    dialog.exStyle = reader.Dword();
    dialog.style = reader.Dword();
    WORD count = reader.Word();
    dialog.x = reader.Short();
    dialog.y = reader.Short();
    dialog.cx = reader.Short();
    dialog.cy = reader.Short();
    dialog.menu = reader.SzOrOrdinal();
    dialog.className = reader.SzOrOrdinal();
    dialog.caption = reader.Sz();
    dialog.pointSize = reader.Word();
    dialog.weight = reader.Word();
    dialog.italic = reader.Byte();
    dialog.charset = reader.Byte();
    dialog.font = reader.Sz();
    for (WORD index = 0; index < count; ++index) {
        reader.Align(4);
        Control control{};
        control.helpId = reader.Dword();
        control.exStyle = reader.Dword();
        control.style = reader.Dword();
        control.x = reader.Short();
        control.y = reader.Short();
        control.cx = reader.Short();
        control.cy = reader.Short();
        control.id = static_cast<int>(reader.Dword());
        control.className = reader.SzOrOrdinal();
        control.title = reader.SzOrOrdinal();
        control.extra = reader.Word();
        dialog.controls.push_back(control);
    }
    return dialog;
}

void ExpectDialogFrame(const Dialog& dialog, DWORD style, DWORD exStyle, short cx, short cy, const wchar_t* caption)
{
    EXPECT_EQ(dialog.style, style);
    EXPECT_EQ(dialog.exStyle, exStyle);
    EXPECT_EQ(dialog.helpId, 0u);
    EXPECT_EQ(dialog.x, 0);
    EXPECT_EQ(dialog.y, 0);
    EXPECT_EQ(dialog.cx, cx);
    EXPECT_EQ(dialog.cy, cy);
    EXPECT_EQ(dialog.caption, caption);
    EXPECT_EQ(dialog.pointSize, 8);
    EXPECT_EQ(dialog.weight, 0);
    EXPECT_EQ(dialog.italic, 0);
    EXPECT_EQ(dialog.charset, 1);
    EXPECT_EQ(dialog.font, L"MS Shell Dlg");
}

struct ExpectedControl {
    int id;
    const wchar_t* className; // "#128" button, "#130" static, or a name
    const wchar_t* title;
    short x, y, cx, cy;
    DWORD style;
};

void ExpectControls(const Dialog& dialog, const std::vector<ExpectedControl>& expected)
{
    ASSERT_EQ(dialog.controls.size(), expected.size());
    for (size_t index = 0; index < expected.size(); ++index) {
        const Control& control = dialog.controls[index];
        const ExpectedControl& want = expected[index];
        SCOPED_TRACE(testing::Message() << "control " << index);
        EXPECT_EQ(control.id, want.id);
        // windres writes a named class in capitals; class names match
        // without regard to case.
        EXPECT_EQ(lstrcmpiW(control.className.c_str(), want.className), 0) << testing::PrintToString(control.className);
        EXPECT_EQ(control.title, want.title);
        EXPECT_EQ(control.style, want.style);
        EXPECT_EQ(control.exStyle, 0u);
        EXPECT_EQ(control.helpId, 0u);
        EXPECT_EQ(control.extra, 0);
        EXPECT_EQ((std::vector<short>{control.x, control.y, control.cx, control.cy}),
                  (std::vector<short>{want.x, want.y, want.cx, want.cy}));
    }
}

// Tests and benchmarks build their trees with this style, spelt as flags.
static_assert(kFolderTreeStyle == 0x50910927, "the style the main dialog's template gives the tree");

TEST_F(Exe, MainDialogTemplate)
{
    std::vector<BYTE> data = Resource(RT_DIALOG, IDD_MAIN_DIALOG, kEnglishUs);
    ASSERT_FALSE(data.empty());
    Dialog dialog = ParseDialog(data);
    ExpectDialogFrame(dialog, 0x90CF0048, WS_EX_APPWINDOW, 320, 200, L"quarvel");
    ExpectControls(dialog, {
                               {IDCANCEL, L"#128", L"Cancel", 263, 179, 50, 14, 0x50010000},
                               {IDOK, L"#128", L"OK", 209, 179, 50, 14, 0x50010001},
                               {IDC_FOLDER_TREE, L"SysTreeView32", L"", 7, 7, 194, 149, 0x50910927},
                               {IDC_STATUS_TEXT, L"#130", L"", 7, 168, 199, 14, 0x50020000},
                           });
}

TEST_F(Exe, AboutDialogTemplate)
{
    std::vector<BYTE> data = Resource(RT_DIALOG, IDD_ABOUTBOX, kEnglishUs);
    ASSERT_FALSE(data.empty());
    Dialog dialog = ParseDialog(data);
    ExpectDialogFrame(dialog, 0x80C800C8, 0, 170, 62, L"About quarvel");
    ExpectControls(dialog, {
                               {-1, L"#130", L"#128", 14, 14, 21, 20, 0x50000003},
                               {-1, L"#130", L"quarvel, Version 1.0", 42, 14, 114, 8, 0x50020080},
                               {IDOK, L"#128", L"OK", 113, 41, 50, 14, 0x50030001},
                           });
}

TEST_F(Exe, StringTableHoldsBothTextsExactly)
{
    // Strings 96 to 111 share block 7, 128 to 143 block 9.
    EXPECT_FALSE(Resource(RT_STRING, IDS_ABOUTBOX / 16 + 1, kEnglishUs).empty());
    EXPECT_FALSE(Resource(RT_STRING, IDS_STATUS_FORMAT / 16 + 1, kEnglishUs).empty());
    wchar_t text[100];
    ASSERT_GT(LoadStringW(module, IDS_ABOUTBOX, text, 100), 0);
    EXPECT_STREQ(text, L"&About quarvel...");
    ASSERT_GT(LoadStringW(module, IDS_STATUS_FORMAT, text, 100), 0);
    EXPECT_STREQ(text, L"%d selected folder(s)   %s");
}

struct IconImage {
    int size;
    int bits;
};

#pragma pack(push, 2)
struct GroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bits;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

struct IconCase {
    UINT id;
    std::vector<IconImage> images;
    bool opaque;
};

class IconGroupTest : public Exe, public testing::WithParamInterface<IconCase> {};

TEST_P(IconGroupTest, HoldsItsImagesAsBitmapsWithMasks)
{
    const IconCase& icon = GetParam();
    std::vector<BYTE> group = Resource(RT_GROUP_ICON, icon.id, kChinesePrc);
    ASSERT_GE(group.size(), 6u);
    WORD count = *reinterpret_cast<const WORD*>(&group[4]);
    ASSERT_EQ(count, icon.images.size());
    for (WORD index = 0; index < count; ++index) {
        GroupEntry entry;
        std::memcpy(&entry, &group[6 + index * sizeof(GroupEntry)], sizeof entry);
        SCOPED_TRACE(testing::Message() << "image " << index);
        EXPECT_EQ(entry.width, icon.images[index].size);
        EXPECT_EQ(entry.bits, icon.images[index].bits);
        std::vector<BYTE> image = Resource(RT_ICON, entry.id, kChinesePrc);
        ASSERT_GE(image.size(), sizeof(BITMAPINFOHEADER));
        BITMAPINFOHEADER header;
        std::memcpy(&header, image.data(), sizeof header);
        EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));
        EXPECT_EQ(header.biWidth, icon.images[index].size);
        EXPECT_EQ(header.biHeight, 2 * icon.images[index].size); // the picture and its AND mask
        EXPECT_EQ(header.biBitCount, icon.images[index].bits);
        if (icon.opaque) {
            int size = icon.images[index].size;
            size_t maskBytes = static_cast<size_t>(((size + 31) / 32) * 4 * size);
            ASSERT_GE(image.size(), maskBytes);
            for (size_t at = image.size() - maskBytes; at < image.size(); ++at)
                ASSERT_EQ(image[at], 0) << "transparent pixel in the mask";
        }
    }
}

// A frame for each small-icon size from 100 % to 200 % scaling and the
// large ones, largest first.
const std::vector<IconImage> kFrames = {{64, 8}, {48, 8}, {40, 8}, {32, 8}, {24, 8}, {20, 8}, {16, 8}};
std::vector<IconImage> FramesInEachDepth()
{
    std::vector<IconImage> images;
    for (const IconImage& frame : kFrames) {
        for (int bits : {4, 8, 24})
            images.push_back({frame.size, bits});
    }
    return images;
}

INSTANTIATE_TEST_SUITE_P(
    Icons, IconGroupTest,
    testing::Values(IconCase{IDR_MAINFRAME, FramesInEachDepth(), false},
                    IconCase{IDI_FOLDER_CLOSED, kFrames, true}, IconCase{IDI_FOLDER_OPEN, kFrames, true},
                    IconCase{IDI_DRIVE_CDROM, kFrames, true}, IconCase{IDI_DRIVE_REMOVABLE, kFrames, true},
                    IconCase{IDI_DRIVE_FLOPPY, kFrames, true}, IconCase{IDI_DRIVE_FIXED, kFrames, true},
                    IconCase{IDI_COMPUTER, kFrames, false}),
    [](const testing::TestParamInfo<IconCase>& info) { return "Icon" + std::to_string(info.param.id); });

BOOL CALLBACK CollectIconGroup(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR ids)
{
    if (IS_INTRESOURCE(name))
        reinterpret_cast<std::vector<UINT>*>(ids)->push_back(static_cast<UINT>(reinterpret_cast<UINT_PTR>(name)));
    return TRUE;
}

// The shell shows an exe with its icon group of lowest id: the hard disk.
TEST_F(Exe, LowestIconGroupIsTheHardDisk)
{
    std::vector<UINT> ids;
    EnumResourceNamesW(module, RT_GROUP_ICON, CollectIconGroup, reinterpret_cast<LONG_PTR>(&ids));
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(*std::min_element(ids.begin(), ids.end()), static_cast<UINT>(IDI_DRIVE_FIXED));
    EXPECT_EQ(ids.size(), 8u);
}

TEST_F(Exe, VersionBlock)
{
    std::vector<BYTE> block = Resource(RT_VERSION, 1, kEnglishUs);
    ASSERT_FALSE(block.empty());
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(fixed->dwFileFlags, 0u);
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(fixed->dwFileSubtype, 0u);
    EXPECT_EQ(fixed->dwFileDateMS, 0u);
    EXPECT_EQ(fixed->dwFileDateLS, 0u);

    for (const auto& [key, value] : {std::pair{L"FileVersion", L"1.0.0.1"}, {L"ProductVersion", L"1.0.0.1"},
                                     {L"InternalName", L"quarvel.exe"}, {L"OriginalFilename", L"quarvel.exe"}}) {
        wchar_t* text = nullptr;
        std::wstring query = std::wstring(L"\\StringFileInfo\\040904e4\\") + key;
        ASSERT_TRUE(VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&text), &length)) << key;
        EXPECT_STREQ(text, value);
    }
    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                               &length));
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 1252);
}

// The common controls of the exe's own architecture: with another, they fail
// to load as a side-by-side error. Per-monitor v2 awareness, per-monitor
// before Windows has v2.
TEST_F(Exe, ManifestAsksForNoElevationCommonControlsSixAndPerMonitorDpi)
{
    const char* const architecture = sizeof(void*) == 8 ? "processorArchitecture=\"amd64\"" : "processorArchitecture=\"x86\"";
    std::vector<BYTE> data = Resource(RT_MANIFEST, 1, kEnglishUs);
    ASSERT_FALSE(data.empty());
    std::string manifest(data.begin(), data.end());
    for (const char* part : {"manifestVersion=\"1.0\"", "level=\"asInvoker\"", "uiAccess=\"false\"", "type=\"win32\"",
                             "name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"",
                             architecture, "publicKeyToken=\"6595b64144ccf1df\"", "language=\"*\"",
                             "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>",
                             "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
                             "PerMonitorV2, PerMonitor</dpiAwareness>"})
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
}

} // namespace
