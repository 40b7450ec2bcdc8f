// The main dialog in this process, run modally as the program runs it, with
// a thread timer that looks at it from inside its own message loop.
#include "app/QuarvelApp.h"
#include "app/QuarvelDlg.h"
#include "res/resource.h"
#include "tests/support/TestSettingsKey.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::wstring Text(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

std::wstring StatusText(HWND dialog)
{
    return Text(GetDlgItem(dialog, IDC_STATUS_TEXT));
}

// Other test processes show their dialogs on the same desktop: windows are
// only ever looked up among this thread's own.
struct WindowSearch {
    const wchar_t* caption;
    HWND found;
};

BOOL CALLBACK MatchCaption(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<WindowSearch*>(data);
    if (Text(window) == search->caption)
        search->found = window;
    return search->found ? FALSE : TRUE;
}

HWND ThreadWindow(const wchar_t* caption)
{
    WindowSearch search{caption, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), MatchCaption, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Runs steps one per timer tick inside the dialog's modal loop; the last
// step ends the dialog.
class ModalScript {
public:
    using Step = std::function<void(HWND dialog)>;

    static INT_PTR Run(CDialog& dialog, std::vector<Step> steps, UINT tickMs = 100)
    {
        running = &dialog;
        current = &steps;
        next = 0;
        UINT_PTR timer = SetTimer(nullptr, 0, tickMs, &ModalScript::Tick);
        INT_PTR result = dialog.DoModal();
        KillTimer(nullptr, timer);
        EXPECT_EQ(next, steps.size()) << "the dialog ended before every step ran";
        current = nullptr;
        return result;
    }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        HWND dialog = running ? running->GetSafeHwnd() : nullptr;
        if (!dialog || !current || next >= current->size())
            return;
        (*current)[next++](dialog);
    }

    static inline CDialog* running = nullptr;
    static inline std::vector<Step>* current = nullptr;
    static inline size_t next = 0;
};

// The application object the dialogs find their owner through.
CWinApp& App()
{
    static CquarvelApp app;
    return app;
}

class MainDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
        InitCommonControlsEx(&controls);
        App().m_pMainWnd = &dialog;
        // Each test opens the window as a first start does, with a key of
        // its own: what an earlier one left is forgotten.
        RegDeleteTreeW(HKEY_CURRENT_USER, settingsKey.c_str());
        dialog.SetSettingsKey(settingsKey.c_str());
    }
    void TearDown() override
    {
        App().m_pMainWnd = nullptr;
        RegDeleteTreeW(HKEY_CURRENT_USER, settingsKey.c_str());
    }

    const std::wstring settingsKey = TestSettingsKey();

    CquarvelDlg dialog;
};

TEST_F(MainDialogTest, StartsWithEmptyStatusAndRefreshesOnTheTimer)
{
    std::wstring first;
    DWORD shownAt = 0;
    INT_PTR result = ModalScript::Run(
        dialog, {
                    [&](HWND d) {
                        first = StatusText(d);
                        shownAt = GetTickCount();
                    },
                    [](HWND) { Sleep(900); },
                    [](HWND) {},
                    [&](HWND d) {
                        EXPECT_EQ(StatusText(d), L"0 selected folder(s)   ") << GetTickCount() - shownAt << " ms";
                        PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
                    },
                });
    EXPECT_EQ(first, L"");
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(MainDialogTest, ATimerMessageWithAnyIdRefreshesTheStatusLine)
{
    ModalScript::Run(dialog, {[](HWND d) {
                         ASSERT_EQ(StatusText(d), L"");
                         SendMessageW(d, WM_TIMER, 12345, 0);
                         EXPECT_EQ(StatusText(d), L"0 selected folder(s)   ");
                         PostMessageW(d, WM_COMMAND, IDOK, 0);
                     }});
}

TEST_F(MainDialogTest, SystemMenuCarriesTheAboutEntryAfterASeparator)
{
    ModalScript::Run(dialog, {[](HWND d) {
                         HMENU menu = GetSystemMenu(d, FALSE);
                         ASSERT_NE(menu, nullptr);
                         int count = GetMenuItemCount(menu);
                         ASSERT_GE(count, 2);
                         EXPECT_EQ(GetMenuState(menu, count - 2, MF_BYPOSITION) & MF_SEPARATOR,
                                   static_cast<UINT>(MF_SEPARATOR));
                         EXPECT_EQ(GetMenuItemID(menu, count - 1), static_cast<UINT>(IDM_ABOUTBOX));
                         wchar_t text[64] = {};
                         GetMenuStringW(menu, count - 1, text, 64, MF_BYPOSITION);
                         EXPECT_STREQ(text, L"&About quarvel...");
                         PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
                     }});
}

TEST_F(MainDialogTest, IconsControlsAndPlacement)
{
    ModalScript::Run(dialog, {[](HWND d) {
                         HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
                         ASSERT_NE(icon, nullptr);
                         EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(d, WM_GETICON, ICON_BIG, 0)), icon);
                         EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(d, WM_GETICON, ICON_SMALL, 0)), icon);
                         EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(d, WM_QUERYDRAGICON, 0, 0)), icon);

                         // Centred in the primary monitor's work area.
                         RECT area, window;
                         SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
                         GetWindowRect(d, &window);
                         EXPECT_LE(std::abs((window.left + window.right) - (area.left + area.right)), 2);
                         EXPECT_LE(std::abs((window.top + window.bottom) - (area.top + area.bottom)), 2);

                         // The tree holds the drives; Cancel is the first tab stop.
                         HWND tree = GetDlgItem(d, IDC_FOLDER_TREE);
                         EXPECT_NE(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0), 0);
                         EXPECT_EQ(GetNextDlgTabItem(d, nullptr, FALSE), GetDlgItem(d, IDCANCEL));
                         EXPECT_NE(SendMessageW(tree, TVM_GETIMAGELIST, TVSIL_NORMAL, 0), 0);
                         PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
                     }});
}

RECT ClientRectOf(HWND dialog, int id)
{
    RECT rect{};
    GetWindowRect(GetDlgItem(dialog, id), &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The tree takes what the window grows by; the status line and the buttons
// keep their distances from the bottom (and the buttons from the right).
// The template's size is the smallest the window takes.
TEST_F(MainDialogTest, ResizingGivesTheTreeTheSpaceAndKeepsTheBottomRowInPlace)
{
    ModalScript::Run(dialog, {[](HWND d) {
                         EXPECT_EQ(GetWindowLongW(d, GWL_STYLE) & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX),
                                   static_cast<LONG>(WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
                         RECT window;
                         GetWindowRect(d, &window);
                         const int ids[] = {IDC_FOLDER_TREE, IDC_STATUS_TEXT, IDOK, IDCANCEL};
                         RECT before[4];
                         for (int index = 0; index < 4; ++index)
                             before[index] = ClientRectOf(d, ids[index]);

                         MINMAXINFO limits{};
                         SendMessageW(d, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
                         EXPECT_EQ(limits.ptMinTrackSize.x, window.right - window.left);
                         EXPECT_EQ(limits.ptMinTrackSize.y, window.bottom - window.top);

                         SetWindowPos(d, nullptr, window.left, window.top, window.right - window.left + 200,
                                      window.bottom - window.top + 120, SWP_NOZORDER | SWP_NOACTIVATE);
                         const RECT tree = ClientRectOf(d, IDC_FOLDER_TREE);
                         EXPECT_EQ(tree.left, before[0].left);
                         EXPECT_EQ(tree.top, before[0].top);
                         EXPECT_EQ(tree.right, before[0].right + 200);
                         EXPECT_EQ(tree.bottom, before[0].bottom + 120);
                         const RECT status = ClientRectOf(d, IDC_STATUS_TEXT);
                         EXPECT_EQ(status.left, before[1].left);
                         EXPECT_EQ(status.top, before[1].top + 120);
                         EXPECT_EQ(status.right, before[1].right + 200);
                         for (int index : {2, 3}) {
                             const RECT button = ClientRectOf(d, ids[index]);
                             EXPECT_EQ(button.left, before[index].left + 200) << ids[index];
                             EXPECT_EQ(button.top, before[index].top + 120) << ids[index];
                             EXPECT_EQ(button.right - button.left, before[index].right - before[index].left);
                         }
                         // Back to the template's size, everything is where it was.
                         SetWindowPos(d, nullptr, window.left, window.top, window.right - window.left,
                                      window.bottom - window.top, SWP_NOZORDER | SWP_NOACTIVATE);
                         for (int index = 0; index < 4; ++index) {
                             const RECT back = ClientRectOf(d, ids[index]);
                             EXPECT_TRUE(EqualRect(&back, &before[index])) << ids[index];
                         }
                         // The tab order is the template's.
                         EXPECT_EQ(GetNextDlgTabItem(d, nullptr, FALSE), GetDlgItem(d, IDCANCEL));
                         PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
                     }});
}

// After a resize the moved status line and buttons are drawn where they now
// stand: each has its new place to paint, and the dialog the places they
// left. Checked once the resize's own painting is over.
TEST_F(MainDialogTest, AResizeRepaintsTheMovedControlsAndWhereTheyWere)
{
    ModalScript::Run(dialog, {[](HWND d) {
                                  RECT window;
                                  GetWindowRect(d, &window);
                                  UpdateWindow(d);
                                  SetWindowPos(d, nullptr, window.left, window.top, window.right - window.left + 160,
                                               window.bottom - window.top + 90, SWP_NOZORDER | SWP_NOACTIVATE);
                                  for (int id : {IDC_STATUS_TEXT, IDOK, IDCANCEL}) {
                                      RECT update{};
                                      EXPECT_TRUE(GetUpdateRect(GetDlgItem(d, id), &update, FALSE))
                                          << id << " was moved and not drawn again";
                                  }
                                  RECT left{};
                                  EXPECT_TRUE(GetUpdateRect(d, &left, FALSE)) << "the places left were not redrawn";
                                  PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
                              }});
}

// The keys start in the tree, on the first drive: a first Space ticks it
// rather than pressing Cancel. Other tests' windows may hold the desktop's
// activation as this one opens, so the window is activated first, as a
// user's click or Alt+Tab would: the dialog's first focus is what comes back.
TEST_F(MainDialogTest, TheTreeHasTheFocusWithTheCaretOnTheFirstDrive)
{
    ModalScript::Run(dialog, {[](HWND d) {
                         SetActiveWindow(d);
                         HWND tree = GetDlgItem(d, IDC_FOLDER_TREE);
                         EXPECT_EQ(GetFocus(), tree) << "focus on id " << GetDlgCtrlID(GetFocus());
                         const auto first =
                             reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
                         ASSERT_NE(first, nullptr);
                         EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)),
                                   first);
                         EXPECT_EQ(GetNextDlgTabItem(d, nullptr, FALSE), GetDlgItem(d, IDCANCEL));
                         PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
                     }});
}

// Wine never sends WM_DPICHANGED: sent here as Windows sends it when the
// window moves to a monitor of 192 DPI, with the rectangle it suggests.
TEST_F(MainDialogTest, ADpiChangeMovesTheWindowAndRemakesTheTreesImagesAndRows)
{
    ModalScript::Run(dialog, {[](HWND d) {
                         HWND tree = GetDlgItem(d, IDC_FOLDER_TREE);
                         RECT window;
                         GetWindowRect(d, &window);
                         const RECT suggested{window.left, window.top, window.left + 2 * (window.right - window.left),
                                              window.top + 2 * (window.bottom - window.top)};
                         SendMessageW(d, 0x02E0, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));
                         RECT moved;
                         GetWindowRect(d, &moved);
                         EXPECT_TRUE(EqualRect(&moved, &suggested));

                         int width = 0, height = 0;
                         auto icons = reinterpret_cast<HIMAGELIST>(SendMessageW(tree, TVM_GETIMAGELIST, TVSIL_NORMAL, 0));
                         ASSERT_TRUE(ImageList_GetIconSize(icons, &width, &height));
                         EXPECT_EQ(width, 32);
                         EXPECT_EQ(height, 32);
                         auto boxes = reinterpret_cast<HIMAGELIST>(SendMessageW(tree, TVM_GETIMAGELIST, TVSIL_STATE, 0));
                         ASSERT_TRUE(ImageList_GetIconSize(boxes, &width, &height));
                         EXPECT_EQ(width, 26);
                         EXPECT_EQ(ImageList_GetImageCount(boxes), 3);
                         EXPECT_GE(SendMessageW(tree, TVM_GETITEMHEIGHT, 0, 0), 32);
                         EXPECT_EQ(SendMessageW(tree, TVM_GETINDENT, 0, 0), 38);

                         // The layout follows the new scale: the smallest window is
                         // the template's at 192 DPI, and the tree fills the client.
                         MINMAXINFO limits{};
                         SendMessageW(d, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
                         EXPECT_EQ(limits.ptMinTrackSize.x, 2 * (window.right - window.left));
                         RECT client, treeRect = ClientRectOf(d, IDC_FOLDER_TREE), cancel = ClientRectOf(d, IDCANCEL);
                         GetClientRect(d, &client);
                         EXPECT_GT(treeRect.right, client.right / 2);
                         EXPECT_LE(cancel.right, client.right);
                         EXPECT_GT(cancel.right, client.right - 40);
                         PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
                     }});
}

// 0x0010 to 0x001F all open the About box: the low four bits are the system's.
TEST_F(MainDialogTest, AboutCommandOpensTheAboutBoxOverTheDisabledMainDialog)
{
    for (WPARAM command : {WPARAM{0x0010}, WPARAM{0x001F}}) {
        bool sawAbout = false;
        ModalScript::Run(dialog, {
                                     [&](HWND d) { PostMessageW(d, WM_SYSCOMMAND, command, 0); },
                                     [&](HWND d) {
                                         HWND about = ThreadWindow(L"About quarvel");
                                         ASSERT_NE(about, nullptr);
                                         sawAbout = true;
                                         EXPECT_EQ(GetWindow(about, GW_OWNER), d);
                                         EXPECT_FALSE(IsWindowEnabled(d));
                                         EXPECT_EQ(Text(GetDlgItem(about, IDOK)), L"OK");
                                         PostMessageW(about, WM_COMMAND, IDOK, 0);
                                     },
                                     [&](HWND d) {
                                         EXPECT_EQ(ThreadWindow(L"About quarvel"), nullptr);
                                         EXPECT_TRUE(IsWindowEnabled(d));
                                         PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
                                     },
                                 });
        EXPECT_TRUE(sawAbout) << command;
    }
}

TEST_F(MainDialogTest, CloseAndEscEndTheDialogAsCancel)
{
    EXPECT_EQ(ModalScript::Run(dialog, {[](HWND d) { PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); }}), IDCANCEL);
    EXPECT_EQ(ModalScript::Run(dialog, {[](HWND d) { PostMessageW(d, WM_COMMAND, IDOK, 0); }}), IDOK);
    // Esc where the focus is, as the keyboard delivers it: to the tree and
    // to a button, through the dialog's own message loop.
    for (int control : {IDC_FOLDER_TREE, IDOK}) {
        EXPECT_EQ(ModalScript::Run(dialog, {[control](HWND d) {
                                       HWND target = GetDlgItem(d, control);
                                       SetFocus(target);
                                       PostMessageW(target, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
                                       PostMessageW(target, WM_KEYUP, VK_ESCAPE, 0xC0010001);
                                   }}),
                  IDCANCEL)
            << control;
    }
}

struct IconCase {
    int width, height, icon, x, y;
};

TEST(MinimisedIconPosition, CentredWithSignedHalving)
{
    for (const IconCase& c : {IconCase{160, 100, 32, 64, 34}, IconCase{33, 33, 32, 1, 1}, IconCase{32, 32, 32, 0, 0},
                              IconCase{20, 10, 32, -5, -10}, IconCase{0, 0, 32, -15, -15}}) {
        POINT at = MinimisedIconPosition(c.width, c.height, c.icon, c.icon);
        EXPECT_EQ(at.x, c.x) << c.width;
        EXPECT_EQ(at.y, c.y) << c.height;
    }
}

// As Windows hands a command line over: quotes group, a backslash is
// itself, the program's name (quoted or not) is left out.
TEST(CommandLineArguments, QuotesOnlyGroupAndBackslashesStayAsTheyAre)
{
    struct Case {
        const wchar_t* commandLine;
        std::vector<std::wstring> arguments;
    };
    const Case cases[] = {
        {LR"("C:\Program Files\quarvel.exe" "K:\My Files" K:/Media \\?\K:\Docs\)",
         {LR"(K:\My Files)", L"K:/Media", LR"(\\?\K:\Docs\)"}},
        {LR"(quarvel.exe)", {}},
        {LR"(quarvel.exe "C:\" "D:\")", {LR"(C:\)", LR"(D:\)"}},
        {LR"(quarvel.exe "P:\" "P:\My Folder")", {LR"(P:\)", LR"(P:\My Folder)"}},
        {LR"(quarvel.exe "C:\" D:\Data)", {LR"(C:\)", LR"(D:\Data)"}},
        {LR"(quarvel.exe C:\a\ "D:\b c\\")", {LR"(C:\a\)", LR"(D:\b c\\)"}},
        {LR"(quarvel.exe "" K:\Docs)", {LR"(K:\Docs)"}},
        {LR"(quarvel.exe \\server\share\folder "\\server\my share\")",
         {LR"(\\server\share\folder)", LR"(\\server\my share\)"}},
        {L"quarvel.exe\tK:\\Docs  \t K:\\Media", {L"K:\\Docs", L"K:\\Media"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(test.commandLine)));
        std::vector<std::wstring> arguments;
        for (const CString& argument : CommandLineArguments(test.commandLine))
            arguments.emplace_back(argument.GetString());
        EXPECT_EQ(arguments, test.arguments);
    }
}

// Closed grown, moved and with the sort on (by a click on the header's
// "Size"), the window opens again at that size and place with the sort on;
// the header sits over the tree, as wide as it is.
TEST_F(MainDialogTest, TheWindowOpensAgainAsItWasLeft)
{
    RECT left{};
    ModalScript::Run(dialog, {[&](HWND d) {
                         HWND header = GetDlgItem(d, IDC_FOLDER_HEADER);
                         ASSERT_NE(header, nullptr);
                         RECT headerRect, treeRect;
                         GetWindowRect(header, &headerRect);
                         GetWindowRect(GetDlgItem(d, IDC_FOLDER_TREE), &treeRect);
                         EXPECT_EQ(headerRect.bottom, treeRect.top);
                         EXPECT_EQ(headerRect.left, treeRect.left);
                         EXPECT_EQ(headerRect.right, treeRect.right);
                         EXPECT_EQ(Header_GetItemCount(header), 3);
                         NMHEADERW click{};
                         click.hdr = NMHDR{header, IDC_FOLDER_HEADER, static_cast<UINT>(HDN_ITEMCLICKW)};
                         click.iItem = 1;
                         SendMessageW(d, WM_NOTIFY, IDC_FOLDER_HEADER, reinterpret_cast<LPARAM>(&click));
                         HDITEMW format{};
                         format.mask = HDI_FORMAT;
                         ASSERT_TRUE(Header_GetItem(header, 1, &format));
                         EXPECT_TRUE(format.fmt & HDF_SORTDOWN) << "no sort arrow on Size";
                         RECT window;
                         GetWindowRect(d, &window);
                         SetWindowPos(d, nullptr, window.left + 10, window.top + 20, window.right - window.left + 150,
                                      window.bottom - window.top + 90, SWP_NOZORDER);
                         GetWindowRect(d, &left);
                         PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
                     }});
    CquarvelDlg again;
    again.SetSettingsKey(settingsKey.c_str());
    App().m_pMainWnd = &again;
    ModalScript::Run(again, {[&](HWND d) {
                         RECT opened;
                         GetWindowRect(d, &opened);
                         EXPECT_TRUE(EqualRect(&opened, &left))
                             << opened.left << "," << opened.top << "," << opened.right << "," << opened.bottom;
                         HDITEMW format{};
                         format.mask = HDI_FORMAT;
                         ASSERT_TRUE(Header_GetItem(GetDlgItem(d, IDC_FOLDER_HEADER), 1, &format));
                         EXPECT_TRUE(format.fmt & HDF_SORTDOWN) << "the sort was not kept";
                         PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
                     }});
}

} // namespace
