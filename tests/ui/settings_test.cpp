// The parameters as an options record and in the settings store: first start, restored values
// that the panel cannot show as they are, the stored text byte for byte, the password that is
// never kept, the defaults, and the background colour.

#include "model/options_fields.h"
#include "model/options_json.h"
#include "ui/panel_fields.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QSpinBox>
#include <QTextEdit>

#include <functional>
#include <string>
#include <type_traits>
#include <variant>

namespace tessvane {
namespace {

using ui::MainWindow;

// The range the panel offers for the option `name`.
const NumberRange& panel_range(std::string_view name) {
    // The name must be in the option table, since the result of the lookup is dereferenced
    // directly. Reading the limits from the table keeps the tests right when a range changes.
    return find_option_field(name)->range;
}

// The record with the family the font field resolved, so that records compare on this machine.
nlohmann::ordered_json json_of(Options options, const MainWindow& window) {
    // The record arrives by value, so the caller's copy keeps its own family. Putting the window's
    // family into both sides of a comparison means the font never decides the outcome.
    options.font_family = window.font_family->currentFont().family().toStdString();
    return options_to_json(options);
}

// Works on the settings store from outside the window: store plants values as an earlier run would
// have left them, and stored reads back what a window wrote. Both open the settings afresh, so
// they see the store and not a window's memory.
class Settings : public ::testing::Test {
protected:
    test::WindowFixture fixture;

    void store(const QString& key, const QString& value) {
        auto settings = fixture.settings();
        settings->setValue(key, value);
        // Writes the value out at once, so that a settings object opened later, such as the
        // window's own, finds it.
        settings->sync();
    }
    QString stored(const QString& key) { return fixture.settings()->value(key).toString(); }
};

// With an empty store the widgets must yield the same record as a default Options. The button
// shows the colour in capitals, while the record keeps it in small letters.
TEST_F(Settings, FirstStartShowsTheDefaults) {
    auto window = fixture.make_window();
    EXPECT_EQ(json_of(window->get_options(), *window), json_of(Options{}, *window));
    EXPECT_TRUE(window->source_edit->text().isEmpty());
    EXPECT_TRUE(window->output_edit->text().isEmpty());
    EXPECT_EQ(window->background_button->text(), QStringLiteral("#F1F3F5"));
    EXPECT_TRUE(window->background_button->styleSheet().contains("color:#243449;"));
    // Nothing is written at start-up.
    EXPECT_TRUE(fixture.settings()->allKeys().isEmpty());
}

TEST_F(Settings, RestoredValuesAreFittedToThePanel) {
    struct Case {
        const char* name;
        QString options;
        std::function<void(MainWindow&)> check;
    };
    // The stored texts name a few options and leave out the rest, so these cases also cover
    // records with missing keys. Each check looks at the widgets or at the record the window gives
    // back, not at the stored text.
    const std::vector<Case> cases = {
        {"unknown format", R"({"image_format": "GIF", "quality": 50})",
         [](MainWindow& w) {
             // An unknown format falls back to PNG, which switches the quality field off; the
             // stored 50 is still shown in it.
             EXPECT_EQ(w.image_format->currentText(), QStringLiteral("PNG · 无损"));
             EXPECT_FALSE(w.quality->isEnabled());
             EXPECT_EQ(w.quality->value(), 50);
         }},
        {"width beyond the panel", R"({"width": 10000, "dpi": 1, "margin_mm": 99.5})",
         [](MainWindow& w) {
             // Values outside the panel's range move to the nearest limit: 10000 to the largest
             // width, a dpi of 1 to the smallest.
             EXPECT_EQ(w.width_spin->value(), panel_range("width").max);
             EXPECT_EQ(w.dpi->value(), panel_range("dpi").min);
             EXPECT_DOUBLE_EQ(w.margin->value(), panel_range("margin_mm").max);
         }},
        {"preserve without recursive", R"({"recursive": false, "preserve": true})",
         [](MainWindow& w) {
             // Keeping the folder structure needs the recursive option, so the tick is dropped and
             // its box disabled, although the stored text asks for it.
             EXPECT_FALSE(w.recursive->isChecked());
             EXPECT_FALSE(w.preserve->isChecked());
             EXPECT_FALSE(w.preserve->isEnabled());
         }},
        {"preserve with recursive", R"({"recursive": true, "preserve": true})",
         [](MainWindow& w) {
             EXPECT_TRUE(w.preserve->isChecked());
             EXPECT_TRUE(w.preserve->isEnabled());
         }},
        {"stored password", R"({"password": "secret", "suffix": "_x", "bogus": 1})",
         [](MainWindow& w) {
             // A password found in the store is not shown, and the unknown key bogus does not
             // spoil the record: the suffix beside them is still restored.
             EXPECT_TRUE(w.password->text().isEmpty());
             EXPECT_EQ(w.suffix->text(), QStringLiteral("_x"));
         }},
        {"named colour", R"({"background": "red"})",
         [](MainWindow& w) {
             // Names and short forms are turned into six hex digits, in small letters in the
             // record and capitals on the button. A text that is no colour gives the default.
             EXPECT_EQ(w.get_options().background, "#ff0000");
             EXPECT_EQ(w.background_button->text(), QStringLiteral("#FF0000"));
         }},
        {"short colour", R"({"background": "#FFF"})",
         [](MainWindow& w) { EXPECT_EQ(w.get_options().background, "#ffffff"); }},
        {"unusable colour", R"({"background": "no colour"})",
         [](MainWindow& w) { EXPECT_EQ(w.get_options().background, "#f1f3f5"); }},
        {"dpi sizing and webp", R"({"sizing": "dpi", "image_format": "WebP"})",
         [](MainWindow& w) {
             EXPECT_FALSE(w.width_spin->isEnabled());
             EXPECT_TRUE(w.quality->isEnabled());
         }},
    };
    // One store serves all cases: each round overwrites the options and opens a new window, and
    // the previous window is gone by then. The source path is checked each time because it must
    // survive whatever had to be fitted.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store("options", c.options);
        store("sources", QStringLiteral("/srv/资料"));
        auto window = fixture.make_window();
        c.check(*window);
        EXPECT_EQ(window->source_edit->text(), QStringLiteral("/srv/资料"));
    }
}

// Three ways to be unreadable: text that is not JSON, JSON that is not an object, and an object
// with a value of the wrong type. In each case the whole record is given up, not just the bad
// value, and the stored paths go with it. This differs from a value that is merely out of range,
// which is fitted.
TEST_F(Settings, UnreadableOptionsGiveDefaultsAndNoPaths) {
    for (const QString& text : {QStringLiteral("{not json"), QStringLiteral("[1, 2]"),
                                QStringLiteral(R"({"width": "wide"})")}) {
        SCOPED_TRACE(text.toStdString());
        store("options", text);
        store("sources", QStringLiteral("/srv/a.pdf"));
        store("output", QStringLiteral("/srv/out"));
        auto window = fixture.make_window();
        EXPECT_EQ(json_of(window->get_options(), *window), json_of(Options{}, *window));
        EXPECT_TRUE(window->source_edit->text().isEmpty());
        EXPECT_TRUE(window->output_edit->text().isEmpty());
    }
}

TEST_F(Settings, SavedTextIsExactAndKeepsNoPassword) {
    const QStringList families = QFontDatabase().families();
    // The font field can show only an installed family. Without this one, the exact text expected
    // below could not match, so the test stops here with a clear reason.
    ASSERT_TRUE(families.contains(QStringLiteral("DejaVu Sans")));
    auto window = fixture.make_window();
    // The record mixes zeros, an empty path, a text with Chinese letters and reals with a
    // fraction, since those are the values a writer might drop or format differently.
    Options o;
    o.recursive = true;
    o.preserve = true;
    o.image_format = "JPEG";
    o.sizing = "dpi";
    o.width = 1600;
    o.dpi = 200;
    o.quality = 80;
    o.gap = 0;
    o.padding = 24;
    o.background = "#ffffff";
    o.max_height = 0;
    o.memory_mb = 512;
    o.suffix = "_长图";
    o.page_range = "1-5,8";
    o.page_size = "Letter";
    o.landscape = true;
    o.margin_mm = 12.5;
    o.font_family = "DejaVu Sans";
    o.font_size = 14;
    o.line_spacing = 1.5;
    o.encoding = "gb18030";
    o.password = "secret";
    o.office_engine = "libreoffice";
    o.office_path = "/opt/soffice";
    o.browser_path = "";
    o.html_wait = 5;
    o.html_network = true;
    o.timeout = 0;
    o.report = false;
    o.open_output = true;
    o.file_group = "pdf";
    o.trim = "end";
    window->set_options(o);
    // The spaces around the path are deliberate: paths are stored and restored as typed, not
    // trimmed.
    window->source_edit->setText(QStringLiteral("  /srv/资料 "));
    window->output_edit->setText(QStringLiteral("/srv/长图"));
    window->save_settings();

    // Pins the key order, the spaces after colons and commas, and unescaped Chinese letters. Zeros
    // and the empty browser path are written out, not left out. The text goes straight from
    // encoding to office_engine, so the password set above appears nowhere.
    EXPECT_EQ(
        stored("options").toStdString(),
        R"({"recursive": true, "preserve": true, "image_format": "JPEG", "sizing": "dpi", )"
        R"("width": 1600, "dpi": 200, "quality": 80, "gap": 0, "padding": 24, )"
        R"("background": "#ffffff", "max_height": 0, "memory_mb": 512, "suffix": "_长图", )"
        R"("page_range": "1-5,8", "page_size": "Letter", "landscape": true, "margin_mm": 12.5, )"
        R"("font_family": "DejaVu Sans", "font_size": 14, "line_spacing": 1.5, )"
        R"("encoding": "gb18030", "office_engine": "libreoffice", "office_path": "/opt/soffice", )"
        R"("browser_path": "", "html_wait": 5, "html_network": true, "timeout": 0, )"
        R"("report": false, "open_output": true, "file_group": "pdf", "trim": "end"})");
    EXPECT_EQ(stored("sources"), QStringLiteral("  /srv/资料 "));
    EXPECT_EQ(stored("output"), QStringLiteral("/srv/长图"));

    // Reals keep a fraction part even when whole.
    window->margin->setValue(15);
    window->save_settings();
    EXPECT_TRUE(stored("options").contains(QStringLiteral(R"("margin_mm": 15.0, )")));

    // A restart shows the same parameters and paths, without the password.
    window.reset();
    auto again = fixture.make_window();
    // What a restart should show is the record that was set, apart from the margin changed since
    // and the password, which was not stored.
    Options expected = o;
    expected.margin_mm = 15.0;
    expected.password.clear();
    EXPECT_EQ(json_of(again->get_options(), *again), json_of(expected, *again));
    EXPECT_TRUE(again->password->text().isEmpty());
    EXPECT_EQ(again->source_edit->text(), QStringLiteral("  /srv/资料 "));
    // With the cursor at the start, a path too long for the field shows its beginning.
    EXPECT_EQ(again->source_edit->cursorPosition(), 0);
}

// Every option of the table goes through its widget: a record with every value changed to
// another one the panel offers comes back from the widgets as it went in, and so do the
// defaults. Nothing here names an option, so a new option is covered as soon as it has its rows.
TEST_F(Settings, EveryOptionGoesThroughItsWidget) {
    auto window = fixture.make_window();
    const Options defaults;
    Options changed;
    // The index i is shared by the option table, the window's widgets and the panel's rows, so the
    // three must keep the same order and length.
    for (std::size_t i = 0; i < option_fields.size(); ++i) {
        const OptionField& option = option_fields[i];
        SCOPED_TRACE(std::string(option.name));
        ASSERT_NE(window->option_widgets[i], nullptr);
        // Being created is not enough: the widget must also sit somewhere inside the window's
        // central area.
        EXPECT_TRUE(window->centralWidget()->isAncestorOf(window->option_widgets[i]));
        // The member is a variant of pointers to fields of Options. Visiting it compiles the
        // lambda once for each field type, so the branch for bools, texts or numbers is picked at
        // compile time.
        std::visit(
            [&](auto member) {
                auto& value = changed.*member;
                using Value = std::remove_cvref_t<decltype(value)>;
                if constexpr (std::is_same_v<Value, bool>) {
                    value = !value;
                } else if constexpr (std::is_same_v<Value, std::string>) {
                    switch (ui::widget_kind(i)) {
                    case ui::WidgetKind::combo:
                        // A combo can give back only what it offers, so the new value is its last
                        // choice. The check below fails if that happens to be the default.
                        value = std::string(option.choices.back());
                        break;
                    case ui::WidgetKind::colour:
                        value = "#123456";
                        break;
                    case ui::WidgetKind::font:
                        value = "DejaVu Sans";
                        break;
                    default:
                        // The secret field keeps outer spaces, so its sample has them; other texts
                        // are trimmed in the record, so a padded sample would not come back
                        // unchanged.
                        value = ui::panel_fields[i].look == ui::PanelLook::secret ? " p w " : "x";
                        break;
                    }
                } else {
                    // Takes the top of the range, or the bottom when the default is already at the
                    // top, so the widget accepts the value without clamping it.
                    value = static_cast<Value>(value == option.range.max ? option.range.min
                                                                         : option.range.max);
                }
                // Without a real change, the round trip would pass even for a widget that ignores
                // its option.
                EXPECT_NE(value, defaults.*member);
            },
            option.member);
    }
    window->set_options(changed);
    // An installed family is shown as it is.
    EXPECT_EQ(options_to_json(window->get_options()), options_to_json(changed));
    // Going back to the defaults shows that the widgets can be set a second time. The default
    // family may not be installed here, so this comparison goes through json_of, unlike the one
    // above.
    window->set_options(defaults);
    EXPECT_EQ(json_of(window->get_options(), *window), json_of(defaults, *window));
}

// Trimming happens when the record is made, and the fields keep what was typed. The password is
// exempt, because a space may be part of it.
TEST_F(Settings, TextsAreTrimmedInTheRecordOnly) {
    auto window = fixture.make_window();
    window->suffix->setText(QStringLiteral(" _长图 "));
    window->page_range->setText(QStringLiteral(" 1-3 "));
    window->password->setText(QStringLiteral(" p w "));
    const Options o = window->get_options();
    EXPECT_EQ(o.suffix, "_长图");
    EXPECT_EQ(o.page_range, "1-3");
    EXPECT_EQ(o.password, " p w ");
    EXPECT_EQ(window->suffix->text(), QStringLiteral(" _长图 "));

    // "保持原路径结构" counts only with "遍历子目录".
    window->recursive->setChecked(true);
    window->preserve->setChecked(true);
    EXPECT_TRUE(window->get_options().preserve);
    window->recursive->setChecked(false);
    EXPECT_FALSE(window->get_options().preserve);
}

// Moves several kinds of field away from their defaults, a combo, a text, two ticks and the
// colour, then resets. The paths are not parameters and must stay. The reset is reported in the
// log and writes nothing to the store.
TEST_F(Settings, ResetRestoresDefaultsButKeepsPaths) {
    auto window = fixture.make_window();
    window->image_format->setCurrentIndex(2);
    window->password->setText(QStringLiteral("secret"));
    window->report_check->setChecked(false);
    window->open_check->setChecked(true);
    // Set directly, without the colour dialog, so this shows that a reset also covers a value that
    // no input widget holds.
    window->background = QStringLiteral("#000000");
    window->source_edit->setText(QStringLiteral("/srv/a.pdf"));
    window->output_edit->setText(QStringLiteral("/srv/out"));
    window->reset_button->click();

    EXPECT_EQ(window->image_format->currentText(), QStringLiteral("PNG · 无损"));
    EXPECT_TRUE(window->password->text().isEmpty());
    EXPECT_TRUE(window->report_check->isChecked());
    EXPECT_FALSE(window->open_check->isChecked());
    EXPECT_EQ(window->background, QStringLiteral("#f1f3f5"));
    EXPECT_EQ(window->source_edit->text(), QStringLiteral("/srv/a.pdf"));
    EXPECT_EQ(window->output_edit->text(), QStringLiteral("/srv/out"));
    EXPECT_TRUE(window->log_edit->toPlainText().endsWith(
        QStringLiteral("参数已恢复默认；输入与保存路径保持不变。")));
    EXPECT_TRUE(fixture.settings()->allKeys().isEmpty()); // nothing saved
}

TEST(WindowGeometry, ARememberedGeometryIsRestoredOnlyWhereItFits) {
    // The second screen spans x from 1920 to 3286 and is 728 high. The saved 2000 + 1200 = 3200
    // and 10 + 700 = 710 fit in it, while 1500 + 1000 = 2500 crosses the border at 1920 and fits
    // neither screen. A rectangle must lie within a single screen.
    const QList<QRect> screens = {QRect(0, 0, 1920, 1040), QRect(1920, 0, 1366, 728)};
    struct Case {
        QRect saved;
        bool restored;
    };
    const Case cases[] = {
        {QRect(100, 80, 1000, 700), true},
        {QRect(2000, 10, 1200, 700), true},  // on the second screen
        {QRect(1500, 80, 1000, 700), false}, // across both
        {QRect(2000, 10, 1300, 800), false}, // taller than the second screen
        {QRect(100, 80, 700, 500), false},   // below the window's minimum
        {QRect(), false},                    // nothing remembered
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved.x());
        const std::optional<QRect> geometry = ui::remembered_geometry(c.saved, screens);
        EXPECT_EQ(geometry.has_value(), c.restored);
        // A geometry is taken exactly as saved or not at all; it is never shifted or shrunk to
        // fit.
        if (geometry) {
            EXPECT_EQ(*geometry, c.saved);
        }
    }
}

// Closing the window is what stores its geometry. The inner block ends the first window before the
// store is read and a second window is opened.
TEST_F(Settings, TheWindowsSizeAndPositionAreRemembered) {
    {
        auto window = fixture.make_window();
        window->show();
        window->setGeometry(QRect(120, 90, 1010, 720));
        // Lets the move and resize take effect before the window closes.
        QCoreApplication::processEvents();
        window->close();
    }
    EXPECT_EQ(fixture.settings()->value("window").toRect(), QRect(120, 90, 1010, 720));
    auto again = fixture.make_window();
    EXPECT_EQ(again->geometry(), QRect(120, 90, 1010, 720));

    // Where it no longer fits (a smaller screen now), the window takes its first size.
    fixture.screen = QSize(1000, 700);
    auto smaller = fixture.make_window();
    EXPECT_EQ(smaller->size(), ui::screen_layout(fixture.screen).initial_size);
}

TEST_F(Settings, ChosenBackgroundColoursTheButton) {
    auto window = fixture.make_window();
    struct Case {
        QColor answer;
        QString text, text_colour;
    };
    // The text colour follows the brightness of the background: black and the middle grey 140 get
    // white text, white and the light blue get the dark one.
    const Case cases[] = {
        {QColor(0, 0, 0), "#000000", "#ffffff"},
        {QColor(255, 255, 255), "#FFFFFF", "#243449"},
        {QColor(140, 140, 140), "#8C8C8C", "#ffffff"},
        {QColor(0xAB, 0xCD, 0xEF), "#ABCDEF", "#243449"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Queues the answer that the recording desktop gives when the click below opens the colour
        // dialog, so it must come before the click.
        fixture.desktop.colour_answers.push_back(c.answer);
        window->background_button->click();
        EXPECT_EQ(window->background, c.text.toLower());
        EXPECT_EQ(window->background_button->text(), c.text);
        // Compares the start of the style sheet, so further rules may follow. The border grows
        // from 1 to 2 pixels when the button is hovered or pressed, and the colours go in as small
        // letters.
        EXPECT_TRUE(window->background_button->styleSheet().startsWith(
            QStringLiteral("QPushButton{background:%1;color:%2;border:1px solid #b9c9dc;}"
                           "QPushButton:hover{border:2px solid #347fe6;}"
                           "QPushButton:pressed{border:2px solid #184f98;}")
                .arg(c.text.toLower(), c.text_colour)))
            << window->background_button->styleSheet().toStdString();
    }
    // This is the dialog of the last case. It opened with the grey chosen one round earlier, which
    // shows that a choice becomes the next starting colour.
    const test::DialogCall& call = fixture.desktop.dialogs.back();
    EXPECT_EQ(call.kind, QStringLiteral("colour"));
    EXPECT_EQ(call.title, QStringLiteral("选择长图间隔与外边距背景色"));
    EXPECT_EQ(call.start, QStringLiteral("#8c8c8c")); // the colour before the last choice

    // A cancelled dialog changes nothing.
    window->background_button->click();
    EXPECT_EQ(window->background, QStringLiteral("#abcdef"));
}

} // namespace
} // namespace tessvane
