// The parameter panel against its tables: every field's label, tooltip, suffix, special-value
// text, item labels, placeholder and enable state against the texts below; its range, step,
// decimals, choices and initial value against the model's option table and record; read from
// the live widget tree; the cards, tabs and buttons; the enable rules.

#include "model/options_fields.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <variant>

namespace tessvane {
namespace {

using ui::MainWindow;

// Numbers: the range, step, decimals and initial value are the option's (model/options_fields.h).
struct SpinSpec {
    // The suffix is compared exactly, with its leading space, because a spin box puts it straight
    // after the number. `special` is the text Qt shows in place of number and suffix while the
    // value is the minimum; it is empty for a field without one.
    QString suffix, special;
};
// A kind apart from SpinSpec because QDoubleSpinBox does not derive from QSpinBox and the default
// is read through a double member. Decimals are compared for this kind, and a special-value text
// is not.
struct RealSpec {
    QString suffix;
};
// The labels of the option's choices, in the table's order; none: the choices show themselves.
struct ComboSpec {
    // Paired by index with the option's choices, so a new choice needs a label at the same place.
    // When this is empty, as for page_size, the expected text of an item is the choice string
    // itself.
    std::vector<QString> labels;
};
// The expected text of such a field is not given here: the test wants every line field to start
// empty, so that the placeholder shows.
struct LineSpec {
    QString placeholder;
    // True asks for the echo mode that hides typed characters; rows that leave it out expect
    // normal echo. The password row is the one that sets it.
    bool masked = false;
};
// The text beside the box, not the field's label, which is a separate QLabel in the grid and comes
// from FieldRow. These boxes are expected to start unticked.
struct CheckSpec {
    QString text;
};
struct ButtonSpec {
    QString text;
};
using Spec = std::variant<SpinSpec, RealSpec, ComboSpec, LineSpec, CheckSpec, ButtonSpec>;

// One field of the panel, tying three things together: `option` finds the row in the model's
// table, `tab`, `row` and `column` say where the field must sit, and `widget` finds it in a given
// window. The rest is text that appears in the interface and is compared character for character.
struct FieldRow {
    std::string_view option;
    QString tab;
    // Counted in fields, not grid cells, since a field takes a label cell and a value cell. The
    // width row has row 0 and column 2, so its label is expected in grid column 4 and its spin box
    // in grid column 5.
    int row, column;
    QString label;
    // A function and not a widget pointer, because the table is built once for the whole run while
    // each test has a window of its own.
    QWidget* (*widget)(MainWindow&);
    // The kind chosen here also fixes the type of the option's member: int for SpinSpec, double
    // for RealSpec and std::string for ComboSpec. The test reads the default with std::get, which
    // throws when the two disagree.
    Spec spec;
    QString tooltip;
};

// The window's members have different pointer types, so their member pointers cannot share one
// field type. Each instantiation of this template has the same signature and converts its member
// to QWidget*, which lets FieldRow hold any of them. The member is read at the call, so the window
// must already be built.
template <auto member> QWidget* get(MainWindow& window) {
    return window.*member;
}

QWidget* widget_of(MainWindow& window, const FieldRow& row) {
    return row.widget(window);
}

// Built at the first call and shared by reference afterwards. The font family field has no row and
// is checked at the end of the test that walks this table. A field added to the panel is covered
// by that walk only once it has a row here.
const std::vector<FieldRow>& field_rows() {
    static const std::vector<FieldRow> rows = [] {
        // These three names must equal the tab titles exactly, because the test finds a field's
        // page by comparing them with the tab texts.
        const QString image = QStringLiteral("图片输出");
        const QString layout = QStringLiteral("排版与范围");
        const QString task = QStringLiteral("转换与任务");
        return std::vector<FieldRow>{
            {"image_format", image, 0, 0, "图片格式", &get<&MainWindow::image_format>,
             ComboSpec{{"PNG · 无损", "JPEG · 通用", "WebP · 轻量"}},
             "选择输出图片格式；文字推荐 PNG，分享可选 JPEG。JPEG/WebP "
             "会按格式及内存上限自动分段。"},
            {"sizing", image, 0, 1, "尺寸方式", &get<&MainWindow::sizing>,
             ComboSpec{{"统一宽度", "按 DPI"}},
             "统一宽度适合长图阅读，例如 1200 px；按 DPI 保持纸张尺寸比例，例如 150 DPI。"},
            {"width", image, 0, 2, "页面宽度", &get<&MainWindow::width_spin>, SpinSpec{" px", ""},
             "设置每页的像素宽度，例如 1200 或 1600；不含外边距，只在统一宽度模式生效。"},
            {"dpi", image, 1, 0, "渲染精度", &get<&MainWindow::dpi>, SpinSpec{" DPI", ""},
             "按 DPI 模式的渲染精度，例如 150；统一宽度时仅作为 PNG/JPEG "
             "分辨率元数据，不增加实际像素。"},
            {"quality", image, 1, 1, "图片质量", &get<&MainWindow::quality>, SpinSpec{"", ""},
             "JPEG/WebP 的压缩质量，例如 92；越高文件越大，对 PNG 无效，不能修复原图模糊。"},
            {"max_height", image, 1, 2, "分段高度", &get<&MainWindow::max_height>,
             SpinSpec{" px", "0 · 不限高"},
             "单张图片最大高度，例如 15000；0 "
             "不主动限高。格式与内存限制仍有效，分段内容连续但可能跨页。"},
            {"gap", image, 2, 0, "页间距", &get<&MainWindow::gap>, SpinSpec{" px", ""},
             "相邻页面之间的空隙，例如 16；0 为紧密拼接，以最终输出像素计算。"},
            {"padding", image, 2, 1, "外边距", &get<&MainWindow::padding>, SpinSpec{" px", ""},
             "整幅长图四周的外边距，例如 16；每侧均加此像素数，分段时不重复添加。"},
            {"background", image, 2, 2, "背景", &get<&MainWindow::background_button>,
             ButtonSpec{"#F1F3F5"},
             "设置页间距和外边距颜色，例如浅灰或白色；不会替换文档纸张颜色。"},
            {"trim", image, 3, 0, "空白裁剪", &get<&MainWindow::trim>,
             ComboSpec{{"不裁剪", "裁掉末页空白", "逐页裁掉空白"}},
             "裁掉纸面上下的空白，例如单行文本不再占满整页；末页止于内容下方加页间距，逐页裁剪时"
             "每页上下各留 8 px 纸面，宽度不变。"},
            {"page_range", layout, 0, 0, "页码范围", &get<&MainWindow::page_range>,
             LineSpec{"全部页，如 1-5,8,10-"},
             "选择输出页码，从 1 开始；如 1-5,8,10-。留空全部页，超出末页截断，没有匹配页则失败。"},
            {"page_size", layout, 0, 1, "排版纸张", &get<&MainWindow::page_size>, ComboSpec{},
             "文本、网页和电子书的排版纸张，例如 A4；原 PDF 和 Office "
             "引擎保留文档自己的纸张设置。"},
            {"landscape", layout, 0, 2, "方向", &get<&MainWindow::landscape>, CheckSpec{"横向纸张"},
             "将排版纸张改为横向，适合宽表格；只影响文本、网页、内置 DOCX 和可重排电子书。"},
            {"margin_mm", layout, 1, 0, "页边距", &get<&MainWindow::margin>, RealSpec{" mm"},
             "文本、网页和内置 DOCX 的纸张页边距，例如 15 mm；不同于图片外边距，过大会压缩正文。"},
            {"font_size", layout, 1, 2, "字号", &get<&MainWindow::font_size>, SpinSpec{" pt", ""},
             "文本、网页默认字号及电子书字号，例如 12 pt；原 PDF 和 Office 排版不受此项影响。"},
            {"line_spacing", layout, 2, 0, "行距", &get<&MainWindow::line_spacing>, RealSpec{" 倍"},
             "文本及网页默认行距，例如 1.35 "
             "倍；较大行距更疏朗，也会增加页数，网页可有自身样式。"},
            {"encoding", layout, 2, 1, "文本编码", &get<&MainWindow::encoding>,
             ComboSpec{{"自动识别", "UTF-8", "GB18030", "UTF-16", "UTF-16 LE", "UTF-16 BE", "Big5",
                        "Windows-1252"}},
             "TXT/HTML 编码，默认自动；中文乱码可试 GB18030，繁体旧资料可试 "
             "Big5，编码错误不会静默丢字。"},
            {"password", layout, 2, 2, "文档密码", &get<&MainWindow::password>,
             LineSpec{"加密文档时填写", true},
             "同批 PDF 或 Word 引擎文档的打开密码；普通文档留空，密码不记忆、不写入报告。"},
            {"office_engine", task, 0, 0, "Office 引擎", &get<&MainWindow::office_engine>,
             ComboSpec{{"自动选择", "Microsoft Word", "LibreOffice", "内置 DOCX"}},
             "自动优先 Word、再 LibreOffice、最后内置 DOCX；精确排版选 Word/LibreOffice，PPT/XLS "
             "等需 LibreOffice。"},
            {"memory_mb", task, 0, 1, "图像内存", &get<&MainWindow::memory>, SpinSpec{" MB", ""},
             "限制图像编码缓冲，例如 256 MB；JPEG/WebP "
             "会据此分段，不是整个程序或排版引擎的总内存上限。"},
            {"timeout", task, 0, 2, "单文件时限", &get<&MainWindow::timeout>,
             SpinSpec{" 秒", "0 · 不限时"},
             "每个文档的处理时限，例如 600 秒；超时记录失败后继续，0 不限时，大文件可提高时限。"},
            {"html_wait", task, 1, 0, "网页等待", &get<&MainWindow::html_wait>, SpinSpec{" 秒", ""},
             "网页动态内容等待时间，例如 2–5 秒；需登录、点击或滚动才能出现的内容不会自动补全。"},
            {"html_network", task, 1, 1, "远程资源", &get<&MainWindow::html_network>,
             CheckSpec{"允许网页联网"},
             "加载网页远程图片、字体和样式时勾选；默认只处理本地资源，开启后网页可以访问网络。"},
            {"file_group", task, 1, 2, "格式筛选", &get<&MainWindow::file_group>,
             ComboSpec{{"全部支持格式", "PDF / 电子书", "文本 / 日志", "HTML 网页", "Office 文档"}},
             "筛选本次需要处理的格式，例如只处理 PDF；同样作用于手动选择的文件，不会修改源文件。"},
            {"office_path", task, 2, 0, "LibreOffice", &get<&MainWindow::office_path>,
             LineSpec{"自动查找 soffice.exe"},
             "LibreOffice 可执行程序路径；通常留空，例如 C:\\Program "
             "Files\\LibreOffice\\program\\soffice.exe。"},
            {"browser_path", task, 2, 1, "浏览器", &get<&MainWindow::browser_path>,
             LineSpec{"自动查找 Edge / Chrome"},
             "HTML 和内置 DOCX 所需的 msedge.exe 或 "
             "chrome.exe；通常留空自动识别，不要填写网页地址。"},
            {"suffix", task, 2, 2, "名称后缀", &get<&MainWindow::suffix>,
             LineSpec{"可选，如 _长图"},
             "追加到原文件名，例如 _长图；留空保留原名，重名时自动加数字，无需输入扩展名。"},
        };
    }();
    return rows;
}

// The label of the tab page `page` whose buddy is `widget` (directly or as its row's holder).
QLabel* label_for(QWidget* page, QWidget* widget) {
    // A label without a buddy is skipped before the buddy is used. Both comparisons are needed
    // because isAncestorOf is false for a widget and itself: the first finds a field that is the
    // buddy, the second one that sits inside the buddy. The first match wins, and null means that
    // no label belongs to the field.
    for (QLabel* label : page->findChildren<QLabel*>()) {
        if (label->buddy() != nullptr &&
            (label->buddy() == widget || label->buddy()->isAncestorOf(widget))) {
            return label;
        }
    }
    return nullptr;
}

class ParameterPanel : public ::testing::Test {
protected:
    // Must stay above `window`: members are initialised in the order of declaration, and the
    // window is made by the fixture. Destruction runs the other way, so the window is gone before
    // the fixture it came from.
    test::WindowFixture fixture;
    std::unique_ptr<MainWindow> window = fixture.make_window();
};

// Walks the table and holds each live widget against two sources: the row for texts and place, the
// model's option for numbers, choices and defaults. A changed range in the model therefore needs
// no edit here, while a changed text does. ASSERT is used where later lines would dereference a
// null or a wrong type, EXPECT where the comparison can go on.
TEST_F(ParameterPanel, EveryFieldMatchesItsTable) {
    QTabWidget* tabs = window->tabs;
    for (const FieldRow& row : field_rows()) {
        SCOPED_TRACE(row.label.toStdString());
        QWidget* widget = widget_of(*window, row);
        ASSERT_NE(widget, nullptr);
        // Stays -1 when no tab has the row's title, and the assertion after the loop then stops
        // the test before the index is used.
        int tab_index = -1;
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == row.tab) {
                tab_index = i;
            }
        }
        ASSERT_GE(tab_index, 0);
        QWidget* page = tabs->widget(tab_index);
        ASSERT_TRUE(page->isAncestorOf(widget));

        QLabel* label = label_for(page, widget);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), row.label);
        EXPECT_EQ(widget->toolTip(), row.tooltip);
        EXPECT_EQ(label->toolTip(), row.tooltip);

        // Position: label at 2 × column, the field (or its holder) at 2 × column + 1.
        auto* grid = qobject_cast<QGridLayout*>(page->layout());
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->itemAtPosition(row.row, 2 * row.column)->widget(), label);
        // Compared with the buddy and not with the field, because a field inside a holder is not a
        // grid item itself. In that case label_for has matched through the holder.
        EXPECT_EQ(grid->itemAtPosition(row.row, 2 * row.column + 1)->widget(), label->buddy());
        // Holds for the value columns, so that they share spare width equally. For fields in
        // columns 0, 1 and 2 these are grid columns 1, 3 and 5.
        EXPECT_EQ(grid->columnStretch(2 * row.column + 1), 1);

        // The option's row in the model's table, and its default.
        const OptionField* option = find_option_field(row.option);
        ASSERT_NE(option, nullptr);
        // A default-constructed record supplies the expected initial values, so the panel and the
        // model cannot drift apart unnoticed.
        const Options defaults;
        const NumberRange& range = option->range;

        // The branch is picked by the row's spec, and the cast inside then checks that the live
        // widget really is of that class; qobject_cast gives null when it is not.
        if (const auto* s = std::get_if<SpinSpec>(&row.spec)) {
            auto* spin = qobject_cast<QSpinBox*>(widget);
            ASSERT_NE(spin, nullptr);
            ASSERT_TRUE(option->has_range());
            EXPECT_EQ(spin->minimum(), range.min);
            EXPECT_EQ(spin->maximum(), range.max);
            EXPECT_EQ(spin->value(), defaults.*std::get<int Options::*>(option->member));
            EXPECT_EQ(spin->singleStep(), range.step);
            EXPECT_EQ(spin->suffix(), s->suffix);
            EXPECT_EQ(spin->specialValueText(), s->special);
            // With tracking off, valueChanged is not sent for every typed digit, so typing 1200
            // does not pass through 1, 12 and 120 on the way.
            EXPECT_FALSE(spin->keyboardTracking());
        } else if (const auto* r = std::get_if<RealSpec>(&row.spec)) {
            auto* spin = qobject_cast<QDoubleSpinBox*>(widget);
            ASSERT_NE(spin, nullptr);
            ASSERT_TRUE(option->has_range());
            EXPECT_DOUBLE_EQ(spin->minimum(), range.min);
            EXPECT_DOUBLE_EQ(spin->maximum(), range.max);
            EXPECT_DOUBLE_EQ(spin->value(), defaults.*std::get<double Options::*>(option->member));
            EXPECT_DOUBLE_EQ(spin->singleStep(), range.step);
            EXPECT_EQ(spin->decimals(), range.decimals);
            EXPECT_EQ(spin->suffix(), r->suffix);
            EXPECT_FALSE(spin->keyboardTracking());
        } else if (const auto* c = std::get_if<ComboSpec>(&row.spec)) {
            auto* combo = qobject_cast<QComboBox*>(widget);
            ASSERT_NE(combo, nullptr);
            ASSERT_FALSE(option->choices.empty());
            // Text and data are compared together as pairs. That catches a label standing beside
            // the wrong choice, which two separate lists of the right contents would not show.
            std::vector<std::pair<QString, QString>> items, expected;
            for (int i = 0; i < combo->count(); ++i) {
                items.emplace_back(combo->itemText(i), combo->itemData(i).toString());
            }
            if (!c->labels.empty()) {
                ASSERT_EQ(c->labels.size(), option->choices.size());
            }
            // Each expected item is a label with the model's choice as its data. The first item of
            // the image format box, for example, shows "PNG · 无损" and must carry the first entry
            // of the option's choices. The length is passed along with the characters, so the
            // choice need not end in a null.
            for (std::size_t i = 0; i < option->choices.size(); ++i) {
                const QString choice = QString::fromUtf8(
                    option->choices[i].data(), static_cast<int>(option->choices[i].size()));
                expected.emplace_back(c->labels.empty() ? choice : c->labels[i], choice);
            }
            EXPECT_EQ(items, expected);
            // Together with the next check this sets a rule for the model's table: the first
            // choice of an option is its default. Putting another choice in front without changing
            // the default fails here.
            EXPECT_EQ(combo->currentIndex(), 0);
            EXPECT_EQ(combo->currentData().toString().toStdString(),
                      defaults.*std::get<std::string Options::*>(option->member));
            // With this policy the box takes its width hint from the minimum contents length, not
            // from its longest item, so long labels do not push the columns apart.
            EXPECT_EQ(combo->sizeAdjustPolicy(), QComboBox::AdjustToMinimumContentsLengthWithIcon);
            EXPECT_EQ(combo->minimumContentsLength(), 5);
            EXPECT_EQ(combo->minimumWidth(), 65);
        } else if (const auto* l = std::get_if<LineSpec>(&row.spec)) {
            auto* edit = qobject_cast<QLineEdit*>(widget);
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->placeholderText(), l->placeholder);
            EXPECT_EQ(edit->echoMode(), l->masked ? QLineEdit::Password : QLineEdit::Normal);
            EXPECT_TRUE(edit->text().isEmpty());
        } else if (const auto* k = std::get_if<CheckSpec>(&row.spec)) {
            auto* box = qobject_cast<QCheckBox*>(widget);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), k->text);
            EXPECT_FALSE(box->isChecked());
        } else if (const auto* b = std::get_if<ButtonSpec>(&row.spec)) {
            auto* button = qobject_cast<QPushButton*>(widget);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text(), b->text);
        }
        // Initially only the quality field is disabled (the format is PNG).
        EXPECT_EQ(widget->isEnabled(), widget != window->quality);
    }

    // The font field: "Microsoft YaHei" or the nearest installed family.
    QLabel* font_label = label_for(tabs->widget(1), window->font_family);
    // Checked apart from the table because the family shown depends on the fonts installed. The
    // label, the tooltip and the size limits are compared, the current font is not.
    ASSERT_NE(font_label, nullptr);
    EXPECT_EQ(font_label->text(), QStringLiteral("默认字体"));
    EXPECT_EQ(window->font_family->toolTip(),
              QStringLiteral("文本及网页默认字体，例如 Microsoft "
                             "YaHei；网页局部样式可能覆盖，PDF/Office 原字体不修改。"));
    EXPECT_EQ(window->font_family->minimumContentsLength(), 5);
    EXPECT_EQ(window->font_family->minimumWidth(), 75);
}

TEST_F(ParameterPanel, CardsTabsAndButtons) {
    QWidget* central = window->centralWidget();
    EXPECT_EQ(central->objectName(), QStringLiteral("main"));

    QStringList titles;
    // The titles are gathered in the order the search returns them and compared as a list, so a
    // missing, extra or moved card title fails. The parent check ties each title directly to a
    // card.
    for (QLabel* label : central->findChildren<QLabel*>(QStringLiteral("cardTitle"))) {
        titles << label->text();
        EXPECT_EQ(label->parentWidget()->objectName(), QStringLiteral("card"));
    }
    EXPECT_EQ(titles, (QStringList{"路径设置", "参数及控制", "进度及日志"}));
    EXPECT_EQ(window->path_card->objectName(), QStringLiteral("card"));

    QTabWidget* tabs = window->tabs;
    EXPECT_TRUE(tabs->documentMode());
    EXPECT_EQ(tabs->toolTip(),
              QStringLiteral("按图片输出、排版范围和转换任务切换参数；切换选项卡不会丢失设置。"));
    const std::vector<std::pair<QString, QString>> tab_rows = {
        {"图片输出", "设置图片格式、清晰度、边距、分段和命名。"},
        {"排版与范围", "设置选页、文本及网页排版；原始 PDF 和 Office 页面设置保留。"},
        {"转换与任务", "设置 Office 引擎、网页、筛选、内存和单文件时限。"},
    };
    // An assertion, since the loop below runs to a fixed 3 and would otherwise ask for tabs that
    // are not there.
    ASSERT_EQ(tabs->count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tabs->tabText(i), tab_rows[i].first);
        EXPECT_EQ(tabs->tabToolTip(i), tab_rows[i].second);
    }

    struct ButtonRow {
        QPushButton* button;
        QString text, object_name, tooltip;
        bool enabled;
    };
    // An empty object name here means that the button has none; QString compares null and empty as
    // equal. Stop is the one button that starts disabled, as no batch is running yet.
    const std::vector<ButtonRow> buttons = {
        {window->reset_button, "恢复默认", "secondary",
         "恢复所有参数默认值；保留源路径与保存路径，处理中不可使用。", true},
        {window->start_button, "开始", "startButton",
         "按当前路径和参数开始批量转换；处理时锁定设置，已有文件自动编号保护。", true},
        {window->stop_button, "停止", "stopButton",
         "停止当前任务并清理未完成临时文件；已完成图片保留，结束外部排版可能需要数秒。", false},
        {window->open_button, "打开目录", "secondary",
         "打开当前保存目录查看结果；目录不存在时会提示，处理中也可使用。", true},
        {window->export_button, "导出日志", "secondary",
         "保存当前最多 200 条日志为 TXT；完整逐文档结果请使用生成报告功能。", true},
        {window->clear_button, "清空日志", "secondary",
         "仅清除当前日志显示，不删除图片或 CSV 报告；后续日志继续显示。", true},
        {window->source_browse, "浏览…", "",
         "选择单个/多个文件或文件夹；也可选择追加以保留当前输入。", true},
        {window->output_browse, "浏览…", "", "选择输出文件夹，例如 E:\\长图；不会修改源文档。",
         true},
    };
    for (const ButtonRow& row : buttons) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(row.button->text(), row.text);
        EXPECT_EQ(row.button->objectName(), row.object_name);
        EXPECT_EQ(row.button->toolTip(), row.tooltip);
        EXPECT_EQ(row.button->isEnabled(), row.enabled);
        EXPECT_EQ(row.button->cursor().shape(), Qt::PointingHandCursor);
    }
    EXPECT_FALSE(window->start_button->icon().isNull());
    EXPECT_EQ(window->start_button->minimumWidth(), 116);
    EXPECT_EQ(window->stop_button->minimumWidth(), 84);

    struct CheckRow {
        QCheckBox* box;
        QString text, tooltip;
        bool checked, enabled;
    };
    // "保持原路径结构" starts disabled because it depends on "遍历子目录", which starts unticked. The report
    // box is the one that starts ticked.
    const std::vector<CheckRow> checks = {
        {window->recursive, "遍历子目录",
         "勾选后查找主文件夹的所有层级；例如包含课程/第一章。未勾选只查当前层，目录链接不跟随。",
         false, true},
        {window->preserve, "保持原路径结构",
         "把子文件夹结构保留到输出目录，例如 资料/课程 → 长图/课程；必须同时启用遍历子目录。",
         false, false},
        {window->report_check, "生成报告",
         "保存逐文档 CSV "
         "明细，包括结果和失败原因；例如批量归档后核对，报告自动避开已有同名文件。",
         true, true},
        {window->open_check, "完成后打开目录",
         "全部处理结束且有成功结果时，自动打开保存目录；停止或任务异常时不自动打开。", false, true},
    };
    for (const CheckRow& row : checks) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(row.box->text(), row.text);
        EXPECT_EQ(row.box->toolTip(), row.tooltip);
        EXPECT_EQ(row.box->isChecked(), row.checked);
        EXPECT_EQ(row.box->isEnabled(), row.enabled);
    }

    // The path fields and their labels.
    EXPECT_EQ(window->source_edit->placeholderText(),
              QStringLiteral("输入或拖入文档 / 文件夹；多个路径用英文分号分隔"));
    EXPECT_EQ(window->output_edit->placeholderText(),
              QStringLiteral("输入或拖入保存文件夹；可与源文件位于同一目录"));
    EXPECT_EQ(window->source_edit->toolTip(),
              QStringLiteral("选择待转换文档或文件夹；多路径用英文分号分隔，例如 "
                             "D:\\资料;E:\\合同.pdf。拖入替换，Ctrl+拖入追加。"));
    EXPECT_EQ(window->output_edit->toolTip(),
              QStringLiteral("填写一个保存目录，例如 "
                             "E:\\长图；支持拖入文件夹，新目录会自动创建，已有图片不会覆盖。"));
    EXPECT_TRUE(window->source_edit->isClearButtonEnabled());
    EXPECT_TRUE(window->output_edit->acceptDrops());
    // label_for searches below whatever widget it is given, so the path card serves here in place
    // of a tab page.
    EXPECT_EQ(label_for(window->path_card, window->source_edit)->text(), QStringLiteral("待处理"));
    EXPECT_EQ(label_for(window->path_card, window->output_edit)->text(), QStringLiteral("保存到"));

    // The browse menu: four actions with their tooltips.
    QMenu* menu = window->source_browse->menu();
    ASSERT_NE(menu, nullptr);
    QStringList actions;
    for (QAction* action : menu->actions()) {
        actions << action->text();
        // The tooltip is expected to be the action's own text followed by one common hint, also
        // for the two entries that choose a folder.
        EXPECT_EQ(action->toolTip(),
                  action->text() + QStringLiteral("；文件选择窗口可按 Ctrl 或 Shift 多选。"));
    }
    EXPECT_EQ(actions, (QStringList{"选择文件（可多选）", "选择文件夹", "追加文件（可多选）",
                                    "追加文件夹"}));

    // The progress card.
    EXPECT_EQ(window->status_label->text(), QStringLiteral("就绪"));
    EXPECT_EQ(window->status_label->objectName(), QStringLiteral("statusLabel"));
    EXPECT_EQ(window->status_label->minimumWidth(), 76);
    EXPECT_EQ(window->progress_bar->minimum(), 0);
    // A range of 1000 makes one step a tenth of a percent, matching the one decimal in the text: a
    // value of 125 fills 12.5 % of the bar. The format holds none of Qt's placeholders, so the bar
    // shows it as it stands.
    EXPECT_EQ(window->progress_bar->maximum(), 1000);
    EXPECT_EQ(window->progress_bar->format(), QStringLiteral("0.0%"));
    EXPECT_EQ(window->detail_label->text(), QStringLiteral("等待选择文档"));
    EXPECT_EQ(window->detail_label->objectName(), QStringLiteral("detailLabel"));
    EXPECT_EQ(window->count_label->text(), QStringLiteral("成功 0 · 失败 0 · 输出 0 张"));
    EXPECT_EQ(window->count_label->objectName(), QStringLiteral("detailLabel"));
    EXPECT_EQ(window->log_edit->objectName(), QStringLiteral("logEdit"));
    EXPECT_TRUE(window->log_edit->isReadOnly());
    EXPECT_FALSE(window->log_edit->acceptRichText());
    EXPECT_EQ(window->log_edit->minimumHeight(), 90);

    // The controls that a batch locks: the fields of each tab, not the tab bar.
    const std::vector<QWidget*> locked = {window->path_card,       window->tabs->widget(0),
                                          window->tabs->widget(1), window->tabs->widget(2),
                                          window->report_check,    window->open_check,
                                          window->reset_button};
    // Compared as a vector, so the order counts as well as the contents. The start, stop, open,
    // export and clear buttons are not in the list.
    EXPECT_EQ(window->control_widgets, locked);
}

// Drives the controls and reads the enabled state straight after each change, without running the
// event loop, so the rules have to act within the change itself.
TEST_F(ParameterPanel, EnableRulesFollowTheirWidgets) {
    // The entry is looked up by its label; findText gives -1 for an unknown one, which would leave
    // the box with no selection. The box starts on the other entry, so this is a real change of
    // index.
    window->sizing->setCurrentIndex(window->sizing->findText(QStringLiteral("按 DPI")));
    EXPECT_FALSE(window->width_spin->isEnabled());
    window->sizing->setCurrentIndex(window->sizing->findText(QStringLiteral("统一宽度")));
    EXPECT_TRUE(window->width_spin->isEnabled());

    for (const char* format : {"JPEG · 通用", "WebP · 轻量"}) {
        window->image_format->setCurrentIndex(window->image_format->findText(format));
        EXPECT_TRUE(window->quality->isEnabled()) << format;
    }
    // Index 0 is the PNG entry. Returning to it from WebP shows that the rule works in both
    // directions and not just on leaving the initial state.
    window->image_format->setCurrentIndex(0);
    EXPECT_FALSE(window->quality->isEnabled());

    // Ticking "遍历子目录" enables "保持原路径结构" without ticking it; unticking unticks it.
    window->recursive->click();
    EXPECT_TRUE(window->preserve->isEnabled());
    EXPECT_FALSE(window->preserve->isChecked());
    // click() does nothing on a disabled button, so this relies on the step before having enabled
    // the box. It has to be ticked here, or the later check that it gets unticked would prove
    // nothing.
    window->preserve->click();
    EXPECT_TRUE(window->preserve->isChecked());
    window->recursive->click();
    EXPECT_FALSE(window->preserve->isEnabled());
    EXPECT_FALSE(window->preserve->isChecked());
}

TEST_F(ParameterPanel, SpinBoxesShowSpecialValuesStepAndTakeTypedValues) {
    // The special text appears at the minimum only, so this also depends on 0 being the lowest
    // value of the option. It replaces the whole display: no " px" follows it.
    window->max_height->setValue(0);
    EXPECT_EQ(window->max_height->text(), QStringLiteral("0 · 不限高"));
    window->timeout->setValue(0);
    EXPECT_EQ(window->timeout->text(), QStringLiteral("0 · 不限时"));

    // The memory field steps by its option's step and stops at its maximum.
    const NumberRange& memory = find_option_field("memory_mb")->range;
    // A step of 1 is what a spin box does by default, so with that the checks below could not tell
    // whether the option's step had been applied.
    ASSERT_GT(memory.step, 1);
    const int start = window->memory->value();
    window->memory->stepUp();
    EXPECT_EQ(window->memory->value(), start + memory.step);
    window->memory->stepUp();
    EXPECT_EQ(window->memory->value(), start + 2 * memory.step);
    // Asks for 1000 more than the maximum; setValue clamps to the range instead of refusing the
    // value, so the field ends at the maximum.
    window->memory->setValue(static_cast<int>(memory.max) + 1000);
    EXPECT_EQ(window->memory->value(), memory.max);

    // A typed value off the step is taken, once editing ends (no keyboard tracking).
    window->memory->selectAll();
    // The selected number is replaced by the typed digits. Until Return the field still reports
    // the maximum set above; Return ends the editing and the value becomes 100.
    QTest::keyClicks(window->memory, QStringLiteral("100"));
    EXPECT_EQ(window->memory->value(), memory.max);
    QTest::keyClick(window->memory, Qt::Key_Return);
    EXPECT_EQ(window->memory->value(), 100);
}

TEST_F(ParameterPanel, LogKeepsTheNewest200LinesAndDetailNeverWidensTheWindow) {
    window->log_edit->clear();
    // One line more than the log keeps: 201 lines with a limit of 200 drop exactly the first, so
    // the second becomes the oldest.
    for (int i = 1; i <= 201; ++i) {
        window->append_log(QStringLiteral("第 %1 行").arg(i));
    }
    QTextDocument* document = window->log_edit->document();
    EXPECT_EQ(document->blockCount(), 200);
    // Only the end is compared, as append_log may put text of its own before the message. The
    // leading space in the expected text requires a gap between the two.
    EXPECT_TRUE(document->firstBlock().text().endsWith(QStringLiteral(" 第 2 行")));
    EXPECT_TRUE(document->lastBlock().text().endsWith(QStringLiteral(" 第 201 行")));

    window->show();
    // Measured before the long text is set, so the comparison is with this window's own width and
    // needs no fixed number that would vary with fonts and style.
    const int before = window->minimumSizeHint().width();
    window->detail_label->setText(QString(5000, QLatin1Char('x')));
    EXPECT_EQ(window->minimumSizeHint().width(), before);
    // This policy is what keeps the width steady: the layout disregards the label's size hint, so
    // even 5000 characters ask for no room. With a preferred or fixed policy the text would widen
    // the window's minimum.
    EXPECT_EQ(window->detail_label->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
}

TEST_F(ParameterPanel, ClearButtonEmptiesTheLog) {
    // A line goes in first, so that the empty log afterwards is the work of the button.
    window->append_log(QStringLiteral("一行"));
    window->clear_button->click();
    EXPECT_TRUE(window->log_edit->toPlainText().isEmpty());
}

} // namespace
} // namespace tessvane
