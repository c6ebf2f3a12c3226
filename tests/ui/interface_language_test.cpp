// The window in English: nothing the window shows, names or describes is left in Chinese, the
// dialogs it opens and the guide speak English; the language menu keeps the choice for the next
// start, and a start chooses its language from TESSVANE_LANG, then the stored choice, then the
// locale.

#include "base/interface_translation.h"
#include "base/texts.h"
#include "ui/app_identity.h"
#include "ui/image_preview.h"
#include "ui/language_choice.h"
#include "ui/qt_translations.h"
#include "ui/run_rules.h"
#include "ui/usage_instructions.h"
#include "window_fixture.h"

#include "support/cjk_text.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>

#include <map>
#include <optional>
#include <string>

namespace tessvane {
namespace {

// Every text a person or a screen reader meets in `root` and below, each with where it was
// found. Left out as data: what the fields hold (paths, the chosen font) and the font list.
std::vector<std::pair<QString, QString>> shown_texts(QWidget* root) {
    std::vector<std::pair<QString, QString>> texts;
    const auto add = [&texts](const QObject* where, const char* what, const QString& text) {
        const QString name = where->objectName().isEmpty()
                                 ? QString::fromLatin1(where->metaObject()->className())
                                 : where->objectName();
        texts.emplace_back(name + QLatin1Char('.') + QLatin1String(what), text);
    };
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        add(widget, "toolTip", widget->toolTip());
        add(widget, "windowTitle", widget->windowTitle());
        add(widget, "accessibleName", widget->accessibleName());
        add(widget, "accessibleDescription", widget->accessibleDescription());
        add(widget, "statusTip", widget->statusTip());
        add(widget, "whatsThis", widget->whatsThis());
        if (const auto* label = qobject_cast<QLabel*>(widget)) {
            add(widget, "text", label->text());
        } else if (const auto* button = qobject_cast<QAbstractButton*>(widget)) {
            add(widget, "text", button->text());
        } else if (const auto* edit = qobject_cast<QLineEdit*>(widget)) {
            add(widget, "placeholderText", edit->placeholderText());
        } else if (const auto* view = qobject_cast<QTextEdit*>(widget)) {
            add(widget, "content", view->toPlainText());
        } else if (const auto* tabs = qobject_cast<QTabWidget*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i) {
                add(widget, "tabText", tabs->tabText(i));
                add(widget, "tabToolTip", tabs->tabToolTip(i));
            }
        } else if (const auto* combo = qobject_cast<QComboBox*>(widget);
                   combo != nullptr && qobject_cast<QFontComboBox*>(widget) == nullptr) {
            for (int i = 0; i < combo->count(); ++i) {
                add(widget, "itemText", combo->itemText(i));
            }
        }
        if (const auto* spin = qobject_cast<QSpinBox*>(widget)) {
            add(widget, "suffix", spin->suffix());
            add(widget, "specialValueText", spin->specialValueText());
        } else if (const auto* real = qobject_cast<QDoubleSpinBox*>(widget)) {
            add(widget, "suffix", real->suffix());
            add(widget, "specialValueText", real->specialValueText());
        }
    }
    QList<QAction*> actions = root->findChildren<QAction*>();
    if (auto* window = qobject_cast<QMainWindow*>(root)) {
        actions << window->menuBar()->actions();
    }
    for (QAction* action : actions) {
        // The language entries are named in their own language.
        if (action->data().toString() == QLatin1String("zh")) {
            continue;
        }
        add(action, "text", action->text());
        add(action, "toolTip", action->toolTip());
        add(action, "statusTip", action->statusTip());
    }
    return texts;
}

// `at_least` texts are looked at, so that a walk that finds nothing fails.
void expect_no_cjk(QWidget* root, int at_least) {
    int checked = 0;
    for (const auto& [where, text] : shown_texts(root)) {
        ++checked;
        EXPECT_FALSE(test::contains_cjk(text)) << where.toStdString() << ": " << text.toStdString();
    }
    EXPECT_GE(checked, at_least);
}

// The whole process in English, Qt's own texts included; back to Chinese afterwards.
class EnglishWindow : public ::testing::Test {
protected:
    void SetUp() override {
        use_interface_language(Language::English);
        ui::install_qt_translations();
    }
    void TearDown() override {
        use_interface_language(Language::Chinese);
        ui::install_qt_translations();
    }
    test::WindowFixture fixture;
};

TEST_F(EnglishWindow, NothingShownOrNamedIsChinese) {
    for (const QSize screen : {QSize(1920, 1040), QSize(1366, 728)}) {
        SCOPED_TRACE(screen.width());
        fixture.screen = screen;
        auto window = fixture.make_window();
        window->show();
        expect_no_cjk(window.get(), 500);
        EXPECT_EQ(window->start_button->text(), QStringLiteral("Start"));
        EXPECT_EQ(window->tabs->tabText(0), QStringLiteral("Image output"));
    }
}

// The preview dialog, and the links the log adds to a line that names an image.
TEST_F(EnglishWindow, ThePreviewAndTheLogLinksAreEnglish) {
    auto window = fixture.make_window();
    window->show();
    const QString image = QString::fromStdString((fixture.dir.path() / "long.png").string());
    QImage picture(200, 3000, QImage::Format_RGB32);
    picture.fill(Qt::white);
    ASSERT_TRUE(picture.save(image));
    for (const QStringList& parts : {QStringList{image}, QStringList{image, image}}) {
        window->open_preview(parts);
        ui::PreviewDialog* dialog = window->preview_dialog;
        ASSERT_NE(dialog, nullptr);
        QElapsedTimer clock;
        clock.start();
        while (!dialog->ready() && clock.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        QCoreApplication::processEvents();
        ASSERT_FALSE(dialog->canvas()->image().isNull());
        expect_no_cjk(dialog, 6);
    }
    const QString line =
        ui::log_line_html(qtext(Texts::tr("保存：%1"), image), QStringLiteral("INFO"), {});
    EXPECT_FALSE(test::contains_cjk(line)) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral(">Preview</a>"))) << line.toStdString();
}

// English texts are longer than Chinese ones. In both layouts, on every tab: every label, check
// box and button shows its whole text, every placeholder fits its field, and every tab has room
// for its title in the semibold of the selected tab.
TEST_F(EnglishWindow, EveryTextFitsInBothLayouts) {
    for (const QSize screen : {QSize(1920, 1040), QSize(1366, 728)}) {
        SCOPED_TRACE(screen.width());
        fixture.screen = screen;
        auto window = fixture.make_window();
        window->show();
        QTabBar* bar = window->tabs->tabBar();
        QFont semibold = bar->font();
        semibold.setWeight(QFont::DemiBold);
        for (int tab = 0; tab < window->tabs->count(); ++tab) {
            const QString title = window->tabs->tabText(tab).replace(QStringLiteral("&&"), "&");
            EXPECT_GE(bar->tabRect(tab).width() - 30, // the style sheet's padding
                      QFontMetrics(semibold).horizontalAdvance(title))
                << title.toStdString();
            window->tabs->setCurrentIndex(tab);
            QCoreApplication::processEvents();
            for (QWidget* widget : window->findChildren<QWidget*>()) {
                if (!widget->isVisible() || widget == window->detail_label) {
                    continue; // the detail line is elided on purpose
                }
                const QFontMetrics metrics = widget->fontMetrics();
                if (auto* label = qobject_cast<QLabel*>(widget)) {
                    EXPECT_GE(label->contentsRect().width(),
                              metrics.horizontalAdvance(label->text()))
                        << label->text().toStdString();
                } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
                    QStyleOptionButton option;
                    option.initFrom(button);
                    option.text = button->text();
                    const int room =
                        button->style()
                            ->subElementRect(QStyle::SE_PushButtonContents, &option, button)
                            .width() -
                        (button->icon().isNull() ? 0 : button->iconSize().width() + 4);
                    EXPECT_GE(room, metrics.horizontalAdvance(button->text()))
                        << button->text().toStdString();
                } else if (qobject_cast<QCheckBox*>(widget) != nullptr ||
                           qobject_cast<QToolButton*>(widget) != nullptr) {
                    EXPECT_GE(widget->width(), widget->sizeHint().width())
                        << qobject_cast<QAbstractButton*>(widget)->text().toStdString();
                } else if (auto* edit = qobject_cast<QLineEdit*>(widget);
                           edit != nullptr && !edit->placeholderText().isEmpty()) {
                    QStyleOptionFrame option;
                    option.initFrom(edit);
                    option.lineWidth =
                        edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
                    const QRect contents =
                        edit->style()
                            ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                            .marginsRemoved(edit->textMargins());
                    EXPECT_GE(contents.width() - 4, // the line edit's own margin on either side
                              metrics.horizontalAdvance(edit->placeholderText()))
                        << edit->placeholderText().toStdString();
                }
            }
        }
    }
}

// Also the lines the window itself writes while it works, the dialogs it asks the desktop for,
// and its messages.
TEST_F(EnglishWindow, DialogsMessagesAndItsOwnLogLinesAreEnglish) {
    auto window = fixture.make_window();
    for (QAction* action : window->source_browse->menu()->actions()) {
        action->trigger();
    }
    window->output_browse->click();
    for (QPushButton* engine : window->findChildren<QPushButton*>(QStringLiteral("engineButton"))) {
        engine->click();
    }
    window->background_button->click();
    window->export_button->click();
    window->open_button->click(); // no destination yet
    window->reset_button->click();

    ASSERT_EQ(fixture.desktop.dialogs.size(), 9u);
    for (const test::DialogCall& dialog : fixture.desktop.dialogs) {
        SCOPED_TRACE(dialog.kind.toStdString());
        EXPECT_FALSE(dialog.title.isEmpty());
        EXPECT_FALSE(test::contains_cjk(dialog.title)) << dialog.title.toStdString();
        if (dialog.kind != QLatin1String("open_files")) { // the document types are the engine's
            EXPECT_FALSE(test::contains_cjk(dialog.filter)) << dialog.filter.toStdString();
        }
    }
    ASSERT_EQ(fixture.desktop.messages.size(), 1u);
    EXPECT_EQ(fixture.desktop.messages[0].second,
              QStringLiteral("The destination folder does not exist yet. Choose a folder or start "
                             "converting first."));
    const QStringList lines = window->log_edit->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_FALSE(test::contains_cjk(lines[0] + lines[1]))
        << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(test::contains_cjk(window->count_label->text()));
}

TEST_F(EnglishWindow, TheGuideIsEnglishWithTheChineseGuidesShape) {
    // The shape of a guide: its headings, numbered steps and bold lead-ins.
    const auto shape = [](const QString& html) {
        std::map<std::string, int> counts;
        for (const char* tag : {"<h2>", "<h3>", "<ol>", "<li>", "<p>", "<b>"}) {
            counts[tag] = static_cast<int>(html.count(QLatin1String(tag)));
        }
        return counts;
    };
    const QString english = ui::usage_guide_html();
    use_interface_language(Language::Chinese);
    const QString chinese = ui::usage_guide_html();
    use_interface_language(Language::English);
    ASSERT_FALSE(english.isEmpty());
    EXPECT_NE(english, chinese);
    EXPECT_EQ(shape(english), shape(chinese));

    auto window = fixture.make_window();
    ui::UsageInstructions dialog(window.get(), QSize(1366, 728));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Guide · Tessvane"));
    expect_no_cjk(&dialog, 20);
}

// Qt's own buttons and dialogs are English too: its Chinese catalogue is not loaded.
TEST_F(EnglishWindow, QtsOwnTextsAreEnglish) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("Tessvane"), QStringLiteral("x"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("OK"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Cancel"));
    QColorDialog colours;
    EXPECT_EQ(colours.windowTitle(), QStringLiteral("Select Color"));
}

// The language menu's entries, their names, which one is checked.
std::vector<std::pair<QString, bool>> language_entries(ui::MainWindow& window) {
    auto* button = window.findChild<QToolButton*>(QStringLiteral("languageButton"));
    std::vector<std::pair<QString, bool>> entries;
    if (button == nullptr || button->menu() == nullptr) {
        return entries;
    }
    for (QAction* action : button->menu()->actions()) {
        EXPECT_TRUE(action->isCheckable());
        EXPECT_TRUE(action->actionGroup() != nullptr && action->actionGroup()->isExclusive());
        entries.emplace_back(action->text(), action->isChecked());
    }
    return entries;
}

QAction* language_entry(ui::MainWindow& window, const QString& name) {
    auto* button = window.findChild<QToolButton*>(QStringLiteral("languageButton"));
    for (QAction* action : button->menu()->actions()) {
        if (action->text() == name) {
            return action;
        }
    }
    return nullptr;
}

TEST_F(EnglishWindow, TheLanguageMenuChecksEnglish) {
    auto window = fixture.make_window();
    auto* button = window->findChild<QToolButton*>(QStringLiteral("languageButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Language"));
    EXPECT_EQ(language_entries(*window),
              (std::vector<std::pair<QString, bool>>{{"中文", false}, {"English", true}}));
}

// A choice is kept under a key of its own beside the window's other settings, survives the
// window's own saving, and counts from the next start: the running window stays as it is and
// says so when the choice differs from it.
TEST(LanguageMenu, KeepsTheChoiceForTheNextStart) {
    test::WindowFixture fixture;
    auto window = fixture.make_window();
    auto* button = window->findChild<QToolButton*>(QStringLiteral("languageButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("语言"));
    EXPECT_EQ(button->parentWidget(), window->menuBar());
    EXPECT_EQ(language_entries(*window),
              (std::vector<std::pair<QString, bool>>{{"中文", true}, {"English", false}}));
    EXPECT_FALSE(fixture.settings()->contains(QStringLiteral("language")));

    language_entry(*window, QStringLiteral("English"))->trigger();
    EXPECT_EQ(fixture.settings()->value(QStringLiteral("language")).toString(), "en");
    EXPECT_EQ(language_entries(*window),
              (std::vector<std::pair<QString, bool>>{{"中文", false}, {"English", true}}));
    ASSERT_EQ(fixture.desktop.messages.size(), 1u);
    EXPECT_EQ(fixture.desktop.messages[0],
              std::make_pair(QStringLiteral("Tessvane"),
                             QStringLiteral("界面语言将在下次启动 Tessvane 时切换。")));
    EXPECT_EQ(interface_language(), Language::Chinese);
    EXPECT_EQ(window->start_button->text(), QStringLiteral("开始"));

    window->close(); // saves the options, the paths and the geometry
    window.reset();
    const auto settings = fixture.settings();
    EXPECT_EQ(settings->value(QStringLiteral("language")).toString(), "en");
    EXPECT_FALSE(settings->value(QStringLiteral("options")).toString().contains("language"));

    // Choosing the language the window already speaks only keeps it.
    window = fixture.make_window();
    EXPECT_EQ(language_entries(*window),
              (std::vector<std::pair<QString, bool>>{{"中文", true}, {"English", false}}));
    language_entry(*window, QStringLiteral("中文"))->trigger();
    EXPECT_EQ(fixture.settings()->value(QStringLiteral("language")).toString(), "zh");
    EXPECT_EQ(fixture.desktop.messages.size(), 1u);
}

TEST(StartUpLanguage, VariableThenStoredChoiceThenLocale) {
    struct Case {
        const char* variable; // TESSVANE_LANG; nullptr when unset
        const char* stored;   // the settings store's value; nullptr when there is none
        const char* locale;   // LANG; nullptr when unset
        Language expected;
    };
    const Case cases[] = {
        {"en", "zh", "zh_CN.UTF-8", Language::English},
        {"zh", "en", "en_US.UTF-8", Language::Chinese},
        {"EN", nullptr, "zh_CN.UTF-8", Language::English},
        {"fr", "en", "zh_CN.UTF-8", Language::English}, // an unknown variable is passed over
        {"", "zh", "en_GB.UTF-8", Language::Chinese},
        {nullptr, "en", "C.UTF-8", Language::English},
        {nullptr, "zh", "en_US.UTF-8", Language::Chinese},
        {nullptr, "de", "en_US.UTF-8", Language::English}, // an unknown choice is passed over
        {nullptr, "", "zh_TW.UTF-8", Language::Chinese},
        {nullptr, nullptr, "en_US.UTF-8", Language::English},
        {nullptr, nullptr, nullptr, Language::Chinese},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable ? c.variable : "-") + " " +
                     (c.stored ? c.stored : "-") + " " + (c.locale ? c.locale : "-"));
        const EnvironmentReader read = [&c](const std::string& name) -> std::optional<std::string> {
            const char* value = name == language_variable ? c.variable
                                : name == "LANG"          ? c.locale
                                                          : nullptr;
            return value == nullptr ? std::nullopt : std::optional<std::string>(value);
        };
        const QVariant stored = c.stored ? QVariant(QString::fromUtf8(c.stored)) : QVariant();
        EXPECT_EQ(ui::start_up_language(read, stored), c.expected);
    }
}

// The program itself: a choice kept in the user's settings store decides the language of a
// start, even of one that fails before any window, and TESSVANE_LANG overrides it.
TEST(StartUpLanguage, TheProgramReadsTheStoredChoice) {
    struct Case {
        const char* variable;
        const char* expected_start;
    };
    for (const Case& c : {Case{nullptr, "Cannot start: no display is available"},
                          Case{"zh", "无法启动：没有可用的图形显示"}}) {
        SCOPED_TRACE(c.variable ? c.variable : "-");
        const QTemporaryDir config;
        {
            QSettings stored(config.filePath(ui::ORGANISATION + QStringLiteral("/") +
                                             ui::SETTINGS_APPLICATION + QStringLiteral(".conf")),
                             QSettings::IniFormat);
            stored.setValue(QStringLiteral("language"), QStringLiteral("en"));
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        environment.insert(QStringLiteral("LANG"), QStringLiteral("zh_CN.UTF-8"));
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE",
                                 "LC_ALL", "LC_MESSAGES", language_variable}) {
            environment.remove(QString::fromLatin1(name));
        }
        if (c.variable != nullptr) {
            environment.insert(QString::fromLatin1(language_variable),
                               QString::fromLatin1(c.variable));
        }
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TESSVANE_WINDOW_EXE), QStringList());
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 1);
        const QString error = QString::fromUtf8(process.readAllStandardError());
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.expected_start))) << error.toStdString();
    }
}

} // namespace
} // namespace tessvane
