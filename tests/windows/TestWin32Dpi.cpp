// The Win32 window at other pixel densities, in the test's own process: the
// rounding and the picture's pixels as the Qt window has them at the same
// scale (measured there), the whole form laid out again when the system
// says the DPI changed (a move to another monitor), and the list's face.
// Wine runs at one DPI for all monitors; tests/windows/DpiUnderWine.sh
// starts quendrix.exe at several.

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "Unit1.h"
#include "Win32Controls.h"
#include "Win32Application.h"
#include "Win32Dpi.h"

namespace {

using platform::Scale;

TEST(DpiScale, RoundsHalfUpAsQtSizesItsWindow)
{
    // The Qt window at QT_SCALE_FACTOR 1.25, 1.5 and 2 is 628 x 384, 753 x
    // 461 and 1004 x 614; the mode boxes' right edge at 489 lies at 611 and
    // 734, so half a pixel goes up.
    struct Case {
        int value, dpi, scaled;
    };
    const Case cases[] = {
        {502, 96, 502}, {307, 96, 307}, {502, 120, 628}, {307, 120, 384}, {502, 144, 753}, {307, 144, 461},
        {502, 192, 1004}, {307, 192, 614}, {489, 120, 611}, {489, 144, 734}, {0, 144, 0},
        // Font heights ask for n pixels with -n: they stay negative, and
        // round away from zero as the positive ones do.
        {-11, 120, -14}, {-13, 120, -16}, {-11, 144, -17}, {-16, 192, -32},
    };
    for (const Case& c : cases) EXPECT_EQ(Scale(c.value, c.dpi), c.scaled) << c.value << " at " << c.dpi;
}

TEST(DpiPicture, TakesTheColumnsAndRowsQtDraws)
{
    // A 10 x 10 picture whose pixel holds its column in blue and its row in
    // green; the source column of each drawn column is the one Qt's raster
    // engine takes at that scale (the background of the two windows has
    // been compared pixel for pixel with these rules).
    std::vector<std::uint8_t> bgra(10 * 10 * 4, 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            bgra[static_cast<std::size_t>(y * 10 + x) * 4] = static_cast<std::uint8_t>(x);
            bgra[static_cast<std::size_t>(y * 10 + x) * 4 + 1] = static_cast<std::uint8_t>(y);
        }
    struct Case {
        int dpi;
        std::vector<int> sources;
    };
    const Case cases[] = {
        {96, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {120, {0, 1, 1, 2, 3, 4, 5, 5, 6, 7, 8, 9, 9}},
        {144, {0, 0, 1, 2, 2, 3, 4, 4, 5, 6, 6, 7, 8, 8, 9}},
        {192, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9}},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> scaled = platform::ScalePicture(bgra, 10, 10, c.dpi);
        const int side = static_cast<int>(c.sources.size());
        ASSERT_EQ(scaled.size(), static_cast<std::size_t>(side * side * 4)) << c.dpi;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const std::size_t at = static_cast<std::size_t>(y * side + x) * 4;
                ASSERT_EQ(scaled[at], c.sources[static_cast<std::size_t>(x)]) << c.dpi << ": column " << x;
                ASSERT_EQ(scaled[at + 1], c.sources[static_cast<std::size_t>(y)]) << c.dpi << ": row " << y;
            }
    }
}

class Win32DpiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::TOpenDialog::SetAnswerer([](const platform::TOpenDialog&) { return std::nullopt; });
        platform::TApplication::Instance()->CreateForm(Form1);
        platform::TApplication::Instance()->ShowMainForm();
        Settle();
        ASSERT_TRUE(IsWindowVisible(platform::HandleOf(*Form1)));
    }
    void TearDown() override
    {
        delete Form1;
        Form1 = nullptr;
        platform::TOpenDialog::SetAnswerer(nullptr);
    }

    static void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            platform::ProcessMessages();
            Sleep(20);
        }
    }

    // What the system sends when the window moves onto a monitor of
    // another DPI: the new DPI and the place it suggests.
    static void DpiChanged(int dpi, RECT suggested)
    {
        SendMessageW(platform::HandleOf(*Form1), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        RedrawWindow(platform::HandleOf(*Form1), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        Settle();
    }

    static RECT ChildRect(HWND child)
    {
        RECT r;
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, platform::HandleOf(*Form1), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    static std::vector<int> Sized(RECT r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

    static LOGFONTW FontOf(HFONT font)
    {
        LOGFONTW logical{};
        GetObjectW(font, sizeof logical, &logical);
        return logical;
    }

    static int CaptionWidth(const platform::TControlBase& control)
    {
        wchar_t text[128];
        const int length = GetWindowTextW(platform::HandleOf(control), text, 128);
        HDC dc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, control.Private().Font());
        SIZE size{};
        GetTextExtentPoint32W(dc, text, length, &size);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        return size.cx;
    }

    static COLORREF ScreenPixel(int x, int y)
    {
        RECT form;
        GetWindowRect(platform::HandleOf(*Form1), &form);
        HDC dc = GetDC(nullptr);
        const COLORREF colour = GetPixel(dc, form.left + x, form.top + y);
        ReleaseDC(nullptr, dc);
        return colour;
    }
};

TEST_F(Win32DpiTest, TheFormIsLaidOutAgainWhenTheDpiChanges)
{
    ASSERT_EQ(Form1->Private().Dpi(), 96) << "the Wine prefix of the tests runs at 96 DPI";
    const int captionAt96 = CaptionWidth(*Form1->MedSpeed);
    const int labelAt96 = platform::BoundsOf(*Form1->Label2).right - platform::BoundsOf(*Form1->Label2).left;
    RECT window;
    GetWindowRect(platform::HandleOf(*Form1), &window);

    struct Case {
        int dpi;
        SIZE client;
        std::vector<int> list, medSpeed, update;
        int listFont;
    };
    const Case cases[] = {
        {120, {628, 384}, {40, 70, 221, 241}, {340, 90, 271, 31}, {358, 190, 245, 41}, -20},
        {144, {753, 461}, {48, 84, 266, 290}, {408, 108, 326, 38}, {429, 228, 294, 50}, -24},
        {192, {1004, 614}, {64, 112, 354, 386}, {544, 144, 434, 50}, {572, 304, 392, 66}, -32},
        // And back: from the layout again, not from the last DPI's pixels.
        {96, {502, 307}, {32, 56, 177, 193}, {272, 72, 217, 25}, {286, 152, 196, 33}, -16},
    };
    for (const Case& c : cases) {
        // The system's request for the size first, then the change itself.
        SIZE asked{};
        SendMessageW(platform::HandleOf(*Form1), WM_GETDPISCALEDSIZE, static_cast<WPARAM>(c.dpi), reinterpret_cast<LPARAM>(&asked));
        EXPECT_EQ(asked.cx, c.client.cx) << c.dpi;
        EXPECT_EQ(asked.cy, c.client.cy) << c.dpi;
        const RECT suggested{20, 30, 20 + asked.cx, 30 + asked.cy};
        DpiChanged(c.dpi, suggested);

        EXPECT_EQ(Form1->Private().Dpi(), c.dpi);
        GetWindowRect(platform::HandleOf(*Form1), &window);
        EXPECT_EQ(Sized(window), (std::vector<int>{20, 30, c.client.cx, c.client.cy})) << c.dpi;
        RECT client;
        GetClientRect(platform::HandleOf(*Form1), &client);
        EXPECT_EQ(client.right, c.client.cx) << c.dpi;
        EXPECT_EQ(client.bottom, c.client.cy) << c.dpi;
        EXPECT_EQ(Sized(ChildRect(platform::HandleOf(*Form1->List1))), c.list) << c.dpi;
        EXPECT_EQ(Sized(ChildRect(platform::HandleOf(*Form1->MedSpeed))), c.medSpeed) << c.dpi;
        EXPECT_EQ(Sized(platform::BoundsOf(*Form1->Update)), c.update) << c.dpi;
        EXPECT_EQ(FontOf(platform::PartOf(*Form1->List1).Font()).lfHeight, c.listFont) << c.dpi;
        // The rows follow the list's font.
        TEXTMETRICW metrics{};
        HDC dc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, platform::PartOf(*Form1->List1).Font());
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        EXPECT_EQ(platform::PartOf(*Form1->List1).ItemHeight(), metrics.tmHeight) << c.dpi;
        // The caption no wider than at 96 DPI in proportion, the label
        // measured again in its new font.
        EXPECT_LE(CaptionWidth(*Form1->MedSpeed), Scale(captionAt96, c.dpi)) << c.dpi;
        EXPECT_GE(CaptionWidth(*Form1->MedSpeed), captionAt96 * c.dpi / 96 * 9 / 10) << c.dpi;
        const RECT label = platform::BoundsOf(*Form1->Label2);
        EXPECT_EQ(label.left, Scale(38, c.dpi));
        EXPECT_EQ(label.top, Scale(287, c.dpi));
        EXPECT_NEAR(label.right - label.left, labelAt96 * c.dpi / 96, labelAt96 * c.dpi / 96 / 10) << c.dpi;

        if (c.dpi != 192) continue;
        // The picture pixel-doubled where no control lies.
        const platform::Picture& picture = platform::PartOf(*Form1->Image1).PictureData();
        for (POINT at : {POINT{5, 150}, POINT{250, 270}, POINT{495, 100}}) {
            const std::size_t i = static_cast<std::size_t>(at.y * picture.width + at.x) * 3;
            const COLORREF expected = RGB(picture.rgb[i], picture.rgb[i + 1], picture.rgb[i + 2]);
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    EXPECT_EQ(ScreenPixel(2 * at.x + dx, 2 * at.y + dy), expected) << at.x << "," << at.y;
        }
    }
}

TEST_F(Win32DpiTest, TheListsFaceIsFixedPitchInTerminalsCell)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, platform::PartOf(*Form1->List1).Font());
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    wchar_t face[LF_FACESIZE] = L"";
    GetTextFaceW(dc, LF_FACESIZE, face);
    SIZE wide{}, narrow{};
    GetTextExtentPoint32W(dc, L"WWWWWWWWWW", 10, &wide);
    GetTextExtentPoint32W(dc, L"iiiiiiiiii", 10, &narrow);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    const std::string name = platform::Utf8(face);
    // The flag's name says the opposite of what it means: set for variable pitch.
    EXPECT_FALSE(metrics.tmPitchAndFamily & TMPF_FIXED_PITCH) << name;
    EXPECT_EQ(wide.cx, narrow.cx) << name;
    // Terminal itself, or a substitute in the 8 x 16 cell of the Linux list.
    if (name != "Terminal") {
        EXPECT_EQ(wide.cx, 80) << name;
    }
}

}  // namespace
