// The window's look: the style sheet rule by rule, its icons, the two layout sizes and the switch
// between them as the window is resized, and the colours a person sees.

#include "ui/style_sheet.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>

namespace tessvane {
namespace {

// One line of the expected sheet, kept as a template: the placeholders are filled in by
// expected_sheet, so the same table serves more than one control height and icon folder.
struct Rule {
    const char* selector;
    const char* declarations; // {H}, {H4}: control heights; {ICONS}: the icon folder
};

// The order counts: the test compares by position, so a rule added to the sheet goes at the same
// place here. It also counts for the look, since of two equally specific Qt rules the later one
// wins: "QComboBox" widens the right padding to 21px only because it follows the shared field rule
// with "padding:0px 7px". The comparison is plain text, so "margin:0" and "margin:0px" differ, as
// do upper and lower case in a colour.
const Rule expected_rules[] = {
    {"QMainWindow, QWidget#main", "background:#eef3f8;"},
    {"QWidget", "color:#27364b;"},
    {"QWidget#card", "background:#ffffff; border:1px solid #e6ecf3; border-radius:12px;"},
    {"QLabel", "background:transparent; border:none;"},
    {"QLabel#cardTitle", "font-weight:700; color:#203954;"},
    {"QLabel#detailLabel", "color:#65748a;"},
    {"QLabel:disabled", "color:#a1adba;"},
    {"QLineEdit, QSpinBox, QDoubleSpinBox, QComboBox",
     "background:#f7f9fc; border:1px solid #d7e0ea; border-radius:5px; min-height:{H}px; "
     "padding:0px 7px; selection-background-color:#2f80ed; selection-color:white;"},
    {"QLineEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus, QComboBox:focus",
     "border:1px solid #2f80ed; background:#ffffff;"},
    {"QLineEdit:disabled, QComboBox:disabled, QSpinBox:disabled, QDoubleSpinBox:disabled",
     "color:#96a1af; background:#f2f4f7; border-color:#e3e8ed;"},
    {"QComboBox", "padding-right:21px;"},
    {"QComboBox::drop-down",
     "subcontrol-origin:padding; subcontrol-position:top right; width:21px; border-left:1px solid "
     "#e0e6ee; border-top-right-radius:5px; border-bottom-right-radius:5px;"},
    {"QComboBox::down-arrow", "image:url(\"{ICONS}/down.png\"); width:8px; height:8px;"},
    {"QComboBox QAbstractItemView",
     "background:white; border:1px solid #d7e0ea; selection-background-color:#e5efff; "
     "selection-color:#1d5fbc; padding:4px;"},
    {"QSpinBox, QDoubleSpinBox", "padding-right:18px;"},
    {"QSpinBox::up-button, QDoubleSpinBox::up-button",
     "subcontrol-origin:border; subcontrol-position:top right; width:17px; border-left:1px solid "
     "#e0e6ee; border-bottom:1px solid #e0e6ee; border-top-right-radius:5px; background:#edf2f8;"},
    {"QSpinBox::down-button, QDoubleSpinBox::down-button",
     "subcontrol-origin:border; subcontrol-position:bottom right; width:17px; border-left:1px "
     "solid #e0e6ee; border-bottom-right-radius:5px; background:#edf2f8;"},
    {"QSpinBox::up-button:hover, QSpinBox::down-button:hover, QDoubleSpinBox::up-button:hover, "
     "QDoubleSpinBox::down-button:hover",
     "background:#dce9fb;"},
    {"QSpinBox::up-arrow, QDoubleSpinBox::up-arrow",
     "image:url(\"{ICONS}/up.png\"); width:8px; height:8px;"},
    {"QSpinBox::down-arrow, QDoubleSpinBox::down-arrow",
     "image:url(\"{ICONS}/down.png\"); width:8px; height:8px;"},
    {"QPushButton", "background:#347fe6; color:white; border:1px solid #347fe6; border-radius:6px; "
                    "min-height:{H}px; padding:1px 12px; font-weight:600;"},
    {"QPushButton:hover", "background:#236ed4; border-color:#236ed4;"},
    {"QPushButton:pressed", "background:#155bbd; border-color:#155bbd;"},
    {"QPushButton:focus", "border:1px solid #123b74;"},
    {"QPushButton:disabled", "background:#e3e9f1; color:#96a3b3; border-color:#e3e9f1;"},
    {"QPushButton#startButton", "min-height:{H4}px;"},
    {"QPushButton#stopButton", "background:#e35363; border-color:#e35363; min-height:{H4}px;"},
    {"QPushButton#stopButton:hover", "background:#d83d50; border-color:#d83d50;"},
    {"QPushButton#stopButton:pressed", "background:#bc283a; border-color:#bc283a;"},
    {"QPushButton#stopButton:disabled", "background:#f5e4e7; color:#c59aa1; border-color:#f0dce0;"},
    {"QPushButton#engineButton", "padding:1px 0px;"},
    {"QPushButton#secondary",
     "background:#f0f5fc; color:#38618f; border:1px solid #dce6f2; font-weight:400;"},
    {"QPushButton#secondary:hover", "background:#e2edfb; border-color:#a9c9ee;"},
    {"QPushButton#secondary:pressed", "background:#cddff6; border-color:#7dabdf;"},
    {"QPushButton#secondary:disabled", "color:#a1adba; background:#f4f6f9; border-color:#e8ecf1;"},
    {"QCheckBox", "spacing:6px; background:transparent; min-height:{H}px;"},
    {"QCheckBox:disabled", "color:#a1adba;"},
    {"QCheckBox::indicator", "width:15px; height:15px;"},
    {"QCheckBox::indicator:unchecked",
     "border:1px solid #bccada; border-radius:3px; background:#f9fbfd;"},
    {"QCheckBox::indicator:unchecked:hover", "border:1px solid #2f80ed; background:#edf5ff;"},
    {"QCheckBox::indicator:checked", "border:1px solid #2f80ed; border-radius:3px; "
                                     "background:#2f80ed; image:url(\"{ICONS}/check.png\");"},
    {"QCheckBox::indicator:checked:hover", "background:#216bcf; border-color:#216bcf;"},
    {"QCheckBox::indicator:disabled", "border-color:#d8e0e9; background:#eef1f5;"},
    {"QCheckBox::indicator:checked:disabled", "border-color:#a9c4ea; background:#a9c4ea;"},
    {"QTabWidget::pane", "border:1px solid #e0e7f0; border-radius:7px; background:white;"},
    {"QTabBar::tab", "background:#f3f6fa; color:#64768c; padding:6px 15px; margin:0 3px 3px 0; "
                     "border:1px solid transparent; border-radius:5px;"},
    {"QTabBar::tab:selected",
     "background:#e7f0ff; color:#2267c3; border-color:#c9ddfb; font-weight:600;"},
    {"QTabBar::tab:hover", "color:#1a63c2; background:#eaf2ff;"},
    {"QLabel#statusLabel",
     "background:#e7f2ff; color:#2266b4; border-radius:6px; padding:5px 8px;"},
    {"QProgressBar", "background:#edf2f8; border:1px solid #dce5ef; border-radius:6px; "
                     "text-align:center; color:#1e426e; min-height:{H}px; font-weight:600;"},
    {"QProgressBar::chunk", "background:#84b7fa; border-radius:5px;"},
    {"QTextEdit#logEdit", "background:#252c37; color:#dce5f2; border:1px solid #202631; "
                          "border-radius:7px; padding:7px; selection-background-color:#3d6595;"},
    {"QTextEdit#logEdit QScrollBar:vertical",
     "background:#252c37; width:10px; margin:0px; border:none;"},
    {"QTextEdit#logEdit QScrollBar::handle:vertical",
     "background:#4b5668; min-height:24px; border-radius:4px; margin:1px;"},
    {"QTextEdit#logEdit QScrollBar::handle:vertical:hover", "background:#64718a;"},
    {"QTextEdit#logEdit QScrollBar::add-line:vertical, QTextEdit#logEdit "
     "QScrollBar::sub-line:vertical",
     "height:0px; border:none;"},
    {"QTextEdit#logEdit QScrollBar::add-page:vertical, QTextEdit#logEdit "
     "QScrollBar::sub-page:vertical",
     "background:transparent;"},
    {"QTextEdit#tutorial",
     "background:white; border:1px solid #dce5ef; border-radius:7px; padding:12px; color:#2c3a4d;"},
    {"QMenuBar", "background:#ffffff; border-bottom:1px solid #e0e8f1; padding:3px 8px;"},
    {"QMenuBar::item", "background:transparent; padding:5px 12px; border-radius:4px;"},
    {"QMenuBar::item:selected", "background:#e8f1ff; color:#1c65c5;"},
    {"QMenuBar::item:pressed", "background:#cfE1fc;"},
    {"QMenu", "background:white; border:1px solid #d5dfeb; padding:5px;"},
    {"QMenu::item", "padding:8px 18px;"},
    {"QMenu::item:selected", "background:#e7f0ff; color:#236bc7;"},
    {"QToolTip", "background:#243449; color:#f8fafc; border:1px solid #3c526f; padding:7px;"},
    {"QScrollBar:vertical", "background:#edf1f6; width:10px; margin:0;"},
    {"QScrollBar::handle:vertical", "background:#aebed1; border-radius:4px; min-height:24px;"},
    {"QScrollBar::handle:vertical:hover", "background:#7f9abb;"},
    {"QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical", "height:0;"},
    {"QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical", "background:transparent;"},
};

// Builds the sheet as "selector { declarations }", one line per rule. No rule contains a line
// break, so splitting the result at '\n' gives back one entry per table row, with matching
// indexes.
QString expected_sheet(int h, const QString& icons) {
    QStringList lines;
    for (const Rule& rule : expected_rules) {
        // A fresh copy for each call, because replace() changes the string in place and the table
        // is used again for the next height.
        QString declarations = QString::fromUtf8(rule.declarations);
        // The start and stop buttons are 4 pixels taller than other controls: h = 25 gives 29px
        // for {H4} and 25px for {H}. The closing brace is part of each placeholder, so replacing
        // one cannot damage the other.
        declarations.replace(QStringLiteral("{H4}"), QString::number(h + 4))
            .replace(QStringLiteral("{H}"), QString::number(h))
            .replace(QStringLiteral("{ICONS}"), icons);
        lines << QString::fromUtf8(rule.selector) + " { " + declarations + " }";
    }
    // join() adds no line break after the last rule; one there would count as an additional, empty
    // line in the comparison.
    return lines.join('\n');
}

TEST(Style, SheetMatchesItsRulesLineByLine) {
    // Two heights show that the sheet really follows its argument: a number fixed in the sheet
    // could match at 25 but not at 31 as well.
    for (const int h : {25, 31}) {
        // On Windows the folder goes in with backslashes, yet the expected text has forward
        // slashes, so the sheet has to convert them for its url(...) values. On other systems
        // toNativeSeparators changes nothing here.
        const QStringList actual =
            ui::style_sheet(h, QDir::toNativeSeparators(QStringLiteral("C:/Temp/tessvane-ui-x")))
                .split('\n');
        const QStringList expected =
            expected_sheet(h, QStringLiteral("C:/Temp/tessvane-ui-x")).split('\n');
        // Fatal on purpose: with fewer actual lines than expected, the loop below would read past
        // the end of the list.
        ASSERT_EQ(actual.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            // The index in the message counts from 0 in expected_rules, which leads straight to
            // the row concerned.
            EXPECT_EQ(actual[i], expected[i]) << "rule " << i;
        }
    }
}

// The "…" beside an engine path is fixed narrow: its whole text fits between border and padding.
TEST(Style, EngineButtonsShowTheirWholeEllipsis) {
    test::WindowFixture fixture;
    auto window = fixture.make_window();
    // Shown first so that the style sheet and the layout have been applied and the buttons have
    // their real sizes when they are measured.
    window->show();
    int buttons = 0;
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        // The buttons are found by their text, so one whose label changes drops out of the check;
        // the count after the loop notices that.
        if (button->text() != QStringLiteral("…")) {
            continue;
        }
        ++buttons;
        QStyleOptionButton option;
        // initFrom() takes the button's state, rectangle, font metrics and palette, but not its
        // text, which is set separately on the next line.
        option.initFrom(button);
        option.text = button->text();
        // Asks the style for the area left to the text inside border and padding. The button
        // itself is passed along because style sheet rules are looked up by widget, not by the
        // option alone.
        const QRect contents =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        // Less width than the text needs would cut the dots off. The message uses the accessible
        // name, since the visible text is the same for both buttons.
        EXPECT_GE(contents.width(), button->fontMetrics().horizontalAdvance(button->text()))
            << button->accessibleName().toStdString();
    }
    // Without this the test would pass with no button found, as the loop would have checked
    // nothing.
    EXPECT_EQ(buttons, 2);
}

// Draws the icons into a temporary folder and reads them back from disk, under the file names that
// the sheet's image rules use.
TEST(Style, IconsAreTransparentWithTheLineColourAtTheMiddle) {
    QTemporaryDir folder;
    ASSERT_TRUE(ui::draw_style_icons(folder.path()));
    struct Case {
        const char* file;
        QPoint middle; // the middle point of the two-segment line
        QRgb colour;
    };
    // The y axis points down, so the tip of "up" lies above the middle of the 32-pixel image (y =
    // 12) and that of "down" below it (y = 21). A swapped pair of files would therefore fail.
    for (const Case& c : {Case{"check.png", {12, 23}, qRgb(255, 255, 255)},
                          Case{"up.png", {16, 12}, qRgb(0x66, 0x7a, 0x94)},
                          Case{"down.png", {16, 21}, qRgb(0x66, 0x7a, 0x94)}}) {
        SCOPED_TRACE(c.file);
        QImage image(QDir(folder.path()).filePath(c.file));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(32, 32));
        // Brings the image to 32-bit ARGB whatever format the PNG was loaded in, so that alpha and
        // colour are compared in one form.
        image = image.convertToFormat(QImage::Format_ARGB32);
        // Two opposite corners stand for the background: a filled one would show as a square
        // behind the arrow or tick.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(31, 31)), 0);
        // The pixel has to be fully opaque as well as of the right colour: 0x667a94 is compared as
        // 0xff667a94, so a half-transparent edge pixel would not do.
        EXPECT_EQ(image.pixel(c.middle), c.colour | 0xff000000u);
    }
}

TEST(Style, CompactSwitchFollowsTheWindowSize) {
    struct Case {
        QSize size;
        bool compact;
    };
    // Each limit is tried from both sides: height 739 against 740, width 949 against 950. Falling
    // below one of them is enough: 949x1000 is compact by width alone, 950x739 by height alone.
    for (const Case& c :
         {Case{{1080, 739}, true}, Case{{1080, 740}, false}, Case{{949, 1000}, true},
          Case{{950, 740}, false}, Case{{950, 739}, true}}) {
        EXPECT_EQ(ui::compact_for_window(c.size), c.compact)
            << c.size.width() << "x" << c.size.height();
    }
}

// Gives each test a window of its own. The order of the members matters: they are built from top
// to bottom and destroyed in reverse, so the counter goes before the window it was given, and the
// window before the fixture that made it.
class AdaptiveLayout : public ::testing::Test {
protected:
    test::WindowFixture fixture;
    std::unique_ptr<ui::MainWindow> window = fixture.make_window();
    test::StyleApplications style_applications{window.get()};

    // Resizes the window and delivers the event at once. Qt holds back the resize event of a
    // hidden widget until it is shown, so a test that never calls show() would otherwise see no
    // reaction. A visible window may handle the same size twice, which must not count as a second
    // change of mode.
    void resize_to(QSize size) {
        const QSize old = window->size();
        window->resize(size);
        // May live on the stack, because sendEvent() handles it before returning and does not take
        // ownership, as postEvent() would.
        QResizeEvent event(size, old);
        QCoreApplication::sendEvent(window.get(), &event);
    }

    // The layout values as the widgets hold them.
    void expect_mode(bool compact) {
        // Used just for the control height below. The other numbers are written out here, so
        // changing one of them in the layout values means changing it here too.
        const ui::LayoutValues v = ui::layout_values(compact);
        EXPECT_EQ(window->compact, compact);
        EXPECT_EQ(window->font().pointSize(), compact ? 9 : 10);
        // QMargins takes left, top, right, bottom: of the outer margins only the top one shrinks,
        // from 15 to 10.
        EXPECT_EQ(window->centralWidget()->layout()->contentsMargins(),
                  compact ? QMargins(14, 10, 14, 13) : QMargins(14, 15, 14, 13));
        EXPECT_EQ(window->centralWidget()->layout()->spacing(), compact ? 10 : 16);
        // The cards around the tabs and the log are reached as the parents of those widgets, so
        // putting another container in between would make this check look at the wrong layout.
        for (QWidget* card :
             {window->path_card, window->tabs->parentWidget(), window->log_edit->parentWidget()}) {
            EXPECT_EQ(card->layout()->contentsMargins(),
                      compact ? QMargins(13, 8, 13, 8) : QMargins(13, 12, 13, 13));
            EXPECT_EQ(card->layout()->spacing(), compact ? 6 : 9);
        }
        for (int i = 0; i < window->tabs->count(); ++i) {
            // Every tab page needs a grid as its direct layout; with any other kind the cast gives
            // null and the next line crashes.
            auto* grid = qobject_cast<QGridLayout*>(window->tabs->widget(i)->layout());
            EXPECT_EQ(grid->contentsMargins(),
                      compact ? QMargins(9, 6, 9, 6) : QMargins(9, 8, 9, 8));
            EXPECT_EQ(grid->verticalSpacing(), compact ? 6 : 9);
            EXPECT_EQ(grid->horizontalSpacing(), 9);
        }
        EXPECT_EQ(window->log_edit->minimumHeight(), compact ? 36 : 90);
        // Ties the applied sheet to the mode: a control height of 25 has to appear as
        // "min-height:29px;". The rule is searched as text, spaces included.
        EXPECT_TRUE(window->styleSheet().contains(
            QStringLiteral("QPushButton#startButton { min-height:%1px; }")
                .arg(v.control_height + 4)));
        // The background button keeps its own look after every style change.
        EXPECT_TRUE(window->background_button->styleSheet().startsWith(
            QStringLiteral("QPushButton{background:#f1f3f5;")));
    }
};

TEST_F(AdaptiveLayout, SwitchesAtTheLimitsAndOnlyOnAChange) {
    // The size the fixture gives the window has to lie above both limits, or the counts below
    // would start from the wrong mode.
    expect_mode(false);
    // A baseline, since building the window may already have applied styles; from here on only
    // differences are compared.
    const int applied = style_applications.count();
    resize_to({1080, 790}); // the same mode: nothing is applied again
    EXPECT_EQ(style_applications.count(), applied);

    resize_to({1080, 739});
    expect_mode(true);
    EXPECT_EQ(style_applications.count(), applied + 1);
    resize_to({1000, 700}); // still compact
    EXPECT_EQ(style_applications.count(), applied + 1);

    resize_to({1080, 740});
    expect_mode(false);
    resize_to({949, 900});
    expect_mode(true);
    resize_to({950, 900});
    expect_mode(false);
    // Four changes of mode in all: to compact at 1080x739, back at 1080x740, compact at 949x900,
    // back at 950x900. The resizes to 1080x790 and 1000x700 kept the mode and added nothing.
    EXPECT_EQ(style_applications.count(), applied + 4);
}

TEST_F(AdaptiveLayout, DetailLineIsElidedToItsWidthOnEveryResize) {
    window->show();
    // The 300 wide characters in the middle make the text far too long for the label, while the
    // counts at the front and the page at the end are the parts that must survive.
    const QString full = QStringLiteral("12/40 个 · 01:02 · ") + QString(300, QChar(0x957F)) +
                         QStringLiteral(".pdf · 第 3/10 页");
    // Only the tooltip is set: the resize takes the full text from there and writes the shortened
    // one into the label.
    window->detail_label->setToolTip(full);
    resize_to({800, 600});
    const QString narrow = window->detail_label->text();
    // U+2026 is the ellipsis. Together with the next two checks it shows that the cut falls in the
    // middle, not at either end.
    EXPECT_TRUE(narrow.contains(QChar(0x2026))) << narrow.toStdString();
    EXPECT_TRUE(narrow.startsWith(QStringLiteral("12/40 个")));
    EXPECT_TRUE(narrow.endsWith(QStringLiteral("第 3/10 页")));
    EXPECT_LE(window->detail_label->fontMetrics().horizontalAdvance(narrow),
              std::max(100, window->detail_label->width()));

    resize_to({1600, 900});
    // The text can only grow again if it is shortened anew from the full one; shortening the
    // label's own text would have lost the characters for good.
    EXPECT_GT(window->detail_label->text().size(), narrow.size());
    EXPECT_EQ(window->detail_label->toolTip(), full);

    // A label narrower than 100 pixels still gets 100 pixels of text.
    window->detail_label->setFixedWidth(40);
    // One pixel more is a real change of size, so the text is fitted again with the label now
    // fixed at 40 pixels.
    resize_to({1601, 900});
    const int shown =
        window->detail_label->fontMetrics().horizontalAdvance(window->detail_label->text());
    // More than 60 pixels shows that the floor of 100 was used and not the width of 40. The result
    // may fall short of 100 because text is cut by whole characters.
    EXPECT_GT(shown, 60);
    EXPECT_LE(shown, 100);
}

TEST_F(AdaptiveLayout, ThePaintedWindowShowsTheSheetsColours) {
    window->show();
    // Lets pending layout and paint events run, so that the positions taken below are final.
    QCoreApplication::processEvents();
    // Points in window coordinates are used directly as pixels of this image, which holds at a
    // device pixel ratio of 1.
    const QImage image = window->grab().toImage();
    // A point just inside a widget's left edge, halfway down, in window coordinates.
    const auto inside = [&](QWidget* widget) {
        // Four pixels in is past the 1px border and still within the button's 12px side padding,
        // so no text is hit; half the height stays clear of the rounded corners.
        return widget->mapTo(window.get(), QPoint(4, widget->height() / 2));
    };
    struct Case {
        const char* what;
        QPoint at;
        QRgb colour;
    };
    // The log is sampled near its lower right, 20 pixels from the edge, beyond the 10px scroll bar
    // and away from where lines begin. The point (3, 3) lies in the outer margin of the central
    // widget, where no card covers the background.
    const Case cases[] = {
        {"start button", inside(window->start_button), qRgb(0x34, 0x7f, 0xe6)},
        {"disabled stop button", inside(window->stop_button), qRgb(0xf5, 0xe4, 0xe7)},
        {"log view",
         window->log_edit->mapTo(
             window.get(), QPoint(window->log_edit->width() - 20, window->log_edit->height() - 8)),
         qRgb(0x25, 0x2c, 0x37)},
        {"window", window->centralWidget()->mapTo(window.get(), QPoint(3, 3)),
         qRgb(0xee, 0xf3, 0xf8)},
    };
    for (const Case& c : cases) {
        // The mask drops the alpha byte, so 0xff347fe6 and 0x00347fe6 count as the same colour.
        EXPECT_EQ(image.pixel(c.at) & 0xffffffu, c.colour & 0xffffffu)
            << c.what << " at " << c.at.x() << "," << c.at.y();
    }
}

// While a batch runs or an enable rule holds, a disabled control still says what it is: a ticked
// box from an unticked one, the colour button from an enabled one, a field's label muted.
TEST_F(AdaptiveLayout, DisabledControlsStayReadable) {
    window->show();
    QCoreApplication::processEvents();
    const auto picture = [](QWidget* widget) { return widget->grab().toImage(); };

    QCheckBox* box = window->report_check;
    // Disabled before both pictures, so that the tick is the only difference between them.
    box->setEnabled(false);
    box->setChecked(false);
    const QImage unticked = picture(box);
    box->setChecked(true);
    EXPECT_NE(picture(box), unticked) << "a disabled tick is invisible";
    box->setEnabled(true);

    const QImage enabled_colour = picture(window->background_button);
    window->background_button->setEnabled(false);
    EXPECT_NE(picture(window->background_button), enabled_colour);
    window->background_button->setEnabled(true);

    // The darkest pixel of a label: its text.
    const auto ink = [&](QLabel* label) {
        // The label's own background is transparent, so it is drawn on white: the lightest ground
        // possible, against which any text is darker.
        QImage image(label->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        label->render(&image);
        int darkest = 255;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                darkest = std::min(darkest, QColor(image.pixel(x, y)).lightness());
            }
        }
        return darkest;
    };
    QLabel* width_label = nullptr;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        // The label is found through its buddy, the field it belongs to, and so independently of
        // its wording.
        if (label->buddy() == window->width_spin) {
            width_label = label;
        }
    }
    ASSERT_NE(width_label, nullptr);
    const int enabled_ink = ink(width_label);
    window->sizing->setCurrentIndex(window->sizing->findData(QStringLiteral("dpi")));
    // A precondition: if "dpi" did not disable the width field, the checks on its label would say
    // nothing.
    ASSERT_FALSE(window->width_spin->isEnabled());
    EXPECT_FALSE(width_label->isEnabled());
    // By the sheet, a plain label goes from #27364b, lightness 57, to #a1adba, about 173. The
    // margin of 60 leaves room for smoothed text that never quite reaches the full colour.
    EXPECT_GT(ink(width_label), enabled_ink + 60);
    window->sizing->setCurrentIndex(window->sizing->findData(QStringLiteral("width")));
    EXPECT_TRUE(width_label->isEnabled());
}

// The ▶ and ■ are drawn in the text colour of their button, enabled and disabled.
TEST_F(AdaptiveLayout, RunButtonIconsTakeTheTextColour) {
    window->show();
    QCoreApplication::processEvents();
    for (QPushButton* button : {window->start_button, window->stop_button}) {
        SCOPED_TRACE(button->text().toStdString());
        // Pairs each icon mode with the palette group that holds the text colour for the same
        // state.
        for (const auto& [mode, group] : {std::pair{QIcon::Normal, QPalette::Active},
                                          std::pair{QIcon::Disabled, QPalette::Disabled}}) {
            const QColor text = button->palette().color(group, QPalette::ButtonText);
            const QImage icon = button->icon().pixmap(16, 16, mode).toImage();
            int opaque = 0;
            for (int y = 0; y < icon.height(); ++y) {
                for (int x = 0; x < icon.width(); ++x) {
                    const QColor pixel = QColor::fromRgba(icon.pixel(x, y));
                    // Smoothed edge pixels are partly transparent and their colour may be rounded,
                    // so only fully opaque ones are compared.
                    if (pixel.alpha() == 255) {
                        ++opaque;
                        EXPECT_EQ(pixel.rgb() & 0xffffffu, text.rgb() & 0xffffffu) << x << "," << y;
                    }
                }
            }
            // An empty icon would pass the colour check without one comparison; more than 20
            // opaque pixels show that a shape was drawn.
            EXPECT_GT(opaque, 20);
        }
    }
}

// The log view's scroll bar is dark like the view.
TEST_F(AdaptiveLayout, TheLogScrollBarIsDark) {
    window->show();
    // Enough lines to overflow the view, without which there would be no scroll bar to look at.
    for (int i = 0; i < 120; ++i) {
        window->append_log(QStringLiteral("行 %1").arg(i));
    }
    QCoreApplication::processEvents();
    QScrollBar* bar = window->log_edit->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    const QImage image = bar->grab().toImage();
    long lightness = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            lightness += QColor(image.pixel(x, y)).lightness();
        }
    }
    // An average under 90 fits the dark rules: track #252c37 has lightness 46 and handle #4b5668
    // about 89, so no mix of the two reaches 90. The general scroll bar rules, with a track of
    // about 241 and a handle of about 191, would be far above it.
    EXPECT_LT(lightness / (image.width() * image.height()), 90);
}

} // namespace
} // namespace tessvane
