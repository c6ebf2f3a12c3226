// The widgets of the main window: the path card, the parameter card with its three tabs and
// the run buttons, the progress card, and the two enable rules. Every option's widget is built
// from its rows in the option table and the panel's table and placed where the panel's table
// says.

#include "base/texts.h"
#include "model/image_format.h"
#include "ui/log_follower.h"
#include "ui/main_window.h"
#include "ui/panel_fields.h"
#include "ui/panel_texts.h"
#include "ui/path_edit.h"
#include "ui/run_rules.h"
#include "ui/style_sheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextEdit>

#include <algorithm>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace tessvane::ui {
namespace {

// Replaces the stretch at the end of a card's heading row with `row`, which then fills the rest
// of the heading line.
void move_into_heading(QVBoxLayout* card_layout, QLayout* row) {
    // Relies on the card's layout holding its heading row first, as a QHBoxLayout, with the
    // stretch as that row's last item; neither is checked, so a card whose heading is built
    // otherwise breaks here.
    auto* heading = qobject_cast<QHBoxLayout*>(card_layout->itemAt(0)->layout());
    // takeAt hands the item to the caller, so the spacer is deleted here. Left in place, it would
    // share the spare width with the row that replaces it.
    delete heading->takeAt(heading->count() - 1);
    heading->addLayout(row, 1);
}

// The options of the panel's table shown in `area`, row by row, each row by column.
std::vector<std::size_t> fields_in(PanelArea area) {
    // The indices are those of panel_fields, which option_fields and option_widgets share, so
    // callers can use one index for all three.
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < panel_fields.size(); ++i) {
        if (panel_fields[i].place.area == area) {
            indices.push_back(i);
        }
    }
    // Table order is not screen order: in the image tab max_height (1, 2) stands after background
    // (2, 2), and sorting puts it between quality (1, 1) and gap (2, 0). The compile-time check in
    // panel_fields.h lets no two fields share a place, so there are no ties and the unstable sort
    // has just one result.
    std::sort(indices.begin(), indices.end(), [](std::size_t a, std::size_t b) {
        const PanelPlace& x = panel_fields[a].place;
        const PanelPlace& y = panel_fields[b].place;
        return std::pair(x.row, x.column) < std::pair(y.row, y.column);
    });
    return indices;
}

// The style sheet sets the selected tab's title in semibold, while the tab bar measures every tab
// in the normal weight: each tab gets the room its title needs in semibold, so that selecting it
// never clips the title.
class PanelTabBar : public QTabBar {
protected:
    // Adds to the base hint the difference between the title's two widths, leaving the padding the
    // base class and the style worked out. A title of 60 px in normal weight and 64 px in semibold
    // widens its tab by 4 px, selected or not, so the tabs keep their places when the selection
    // moves.
    QSize tabSizeHint(int index) const override {
        QSize size = QTabBar::tabSizeHint(index);
        QFont bold = font();
        bold.setWeight(QFont::DemiBold);
        const QString title = tabText(index);
        const int extra =
            QFontMetrics(bold).horizontalAdvance(title) - fontMetrics().horizontalAdvance(title);
        // Some fonts may set semibold no wider than normal; the bound keeps the tab from shrinking
        // below the base hint.
        size.rwidth() += std::max(0, extra);
        return size;
    }
};

// QTabWidget::setTabBar is protected, hence the subclass. The bar has to be set before any tab is
// added, which the constructor ensures, and the tab widget takes ownership of it.
class PanelTabs : public QTabWidget {
public:
    PanelTabs() { setTabBar(new PanelTabBar); }
};

} // namespace

// The order matters: the option widgets come first because the cards only place them and connect
// to them, and control_widgets is filled last because it takes its members from the finished
// cards.
void MainWindow::build_ui() {
    build_menu();
    build_option_widgets();

    auto* central = new QWidget;
    central->setObjectName(QStringLiteral("main"));
    auto* root = new QVBoxLayout(central);
    const LayoutValues values = layout_values(compact);
    root->setContentsMargins(values.root_margins);
    root->setSpacing(values.root_spacing);
    root->addWidget(build_path_card());
    root->addWidget(build_parameter_card());
    // The only card with a stretch factor, so extra window height goes to the log.
    root->addWidget(build_progress_card(), 1);
    setCentralWidget(central);

    // A batch locks the fields of the tabs, not the tab bar: the parameters of the running batch
    // can still be looked at.
    control_widgets = {path_card};
    for (int i = 0; i < tabs->count(); ++i) {
        control_widgets.push_back(tabs->widget(i));
    }
    // The two check boxes and the reset button sit in the heading, outside the tab pages, and so
    // need entries of their own. Start and stop are not in the list, and code that locks it does
    // not touch them.
    control_widgets.insert(control_widgets.end(), {report_check, open_check, reset_button});
    // The combo boxes were connected after their defaults had been set, so no signal has applied
    // the enable rules yet.
    sync_parameters();
}

// Makes one widget per row, keeps it in option_widgets under the row's index and, if the row names
// a window member, stores it there too. The card builders read both, so a member named by no row
// stays unset.
void MainWindow::build_option_widgets() {
    for (std::size_t i = 0; i < option_fields.size(); ++i) {
        QWidget* widget = make_option_widget(i);
        option_widgets[i] = widget;
        std::visit(
            [this, widget](auto slot) {
                // A row without a member holds std::monostate, and nothing is stored for it.
                if constexpr (!std::is_same_v<decltype(slot), std::monostate>) {
                    using Widget = std::remove_reference_t<decltype(this->*slot)>;
                    // `this->*slot` is an lvalue, so decltype gives a reference; without it Widget
                    // is the pointer type, such as QSpinBox* for width_spin. The static_assert in
                    // panel_fields.h ties the member's type to the row's widget kind; a widget of
                    // another class would leave a null member here.
                    this->*slot = qobject_cast<Widget>(widget);
                }
            },
            panel_fields[i].widget);
        // A default-constructed Options supplies the defaults. This runs before the cards make
        // their connections, so sync_recursive and sync_parameters do not react to it.
        show_option(i, Options{});
    }
}

QWidget* MainWindow::build_path_card() {
    auto [widget, layout] = card(Texts::tr("路径设置"), standard_icon(QStyle::SP_DirOpenIcon));
    path_card = widget;
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(9);
    grid->setVerticalSpacing(8);
    // The path edits in column 1 take the spare width; labels, buttons and check boxes keep
    // theirs.
    grid->setColumnStretch(1, 1);

    source_edit = new PathEdit(false);
    source_edit->setPlaceholderText(Texts::tr(texts::source_placeholder));
    source_edit->setToolTip(Texts::tr(texts::source_tip));
    output_edit = new PathEdit(true);
    output_edit->setPlaceholderText(Texts::tr(texts::output_placeholder));
    output_edit->setToolTip(Texts::tr(texts::output_tip));
    for (PathEdit* edit : {source_edit, output_edit}) {
        connect(edit, &PathEdit::rejected, this, &MainWindow::notify_input);
    }

    source_browse = button(Texts::tr("浏览…"), Texts::tr(texts::source_browse_tip));
    // setMenu does not take ownership, so the button is made the menu's parent and deletes it.
    auto* menu = new QMenu(source_browse);
    // QMenu shows no tooltips of its actions unless told to.
    menu->setToolTipsVisible(true);
    const std::pair<QString, std::function<void()>> actions[] = {
        {Texts::tr("选择文件（可多选）"), [this] { browse_files(false); }},
        {Texts::tr("选择文件夹"), [this] { browse_folder(false); }},
        {Texts::tr("追加文件（可多选）"), [this] { browse_files(true); }},
        {Texts::tr("追加文件夹"), [this] { browse_folder(true); }},
    };
    for (const auto& [text, run] : actions) {
        QAction* action = menu->addAction(text);
        action->setToolTip(qtext(Texts::tr("%1；文件选择窗口可按 Ctrl 或 Shift 多选。"), text));
        // The connection keeps its own copy of `run`, so the local array may go when this function
        // returns.
        connect(action, &QAction::triggered, this, run);
    }
    source_browse->setMenu(menu);
    output_browse = button(Texts::tr("浏览…"), Texts::tr(texts::output_browse_tip),
                           [this] { browse_output(); });

    connect(recursive, &QCheckBox::toggled, this, &MainWindow::sync_recursive);
    // toggled comes only with a change, so the state that goes with an unticked `recursive` is set
    // by hand.
    preserve->setEnabled(false);

    auto* source_label = new QLabel(Texts::tr("待处理"));
    source_label->setBuddy(source_edit);
    auto* output_label = new QLabel(Texts::tr("保存到"));
    output_label->setBuddy(output_edit);
    struct Cell {
        int row, column;
        QWidget* widget;
    };
    std::vector<Cell> cells = {
        {0, 0, source_label}, {0, 1, source_edit}, {0, 2, source_browse},
        {1, 0, output_label}, {1, 1, output_edit}, {1, 2, output_browse},
    };
    // Appended behind the six fixed cells, then sorted in: `recursive` at (0, 3) ends up between
    // source_browse (0, 2) and output_label (1, 0).
    for (const std::size_t i : fields_in(PanelArea::paths)) {
        cells.push_back(
            {panel_fields[i].place.row, panel_fields[i].place.column, option_widgets[i]});
    }
    // Row by row, each row by column: the order that focus follows.
    std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
        return std::pair(a.row, a.column) < std::pair(b.row, b.column);
    });
    for (const Cell& cell : cells) {
        grid->addWidget(cell.widget, cell.row, cell.column);
    }
    layout->addLayout(grid);
    return widget;
}

QWidget* MainWindow::build_parameter_card() {
    auto [widget, layout] =
        card(Texts::tr("参数及控制"), standard_icon(QStyle::SP_FileDialogDetailedView));
    tabs = new PanelTabs;
    tabs->setDocumentMode(true);
    tabs->setToolTip(Texts::tr(texts::tabs_tip));
    build_tab(PanelArea::image_tab, Texts::tr("图片输出"), Texts::tr(texts::image_tab_tip));
    build_tab(PanelArea::layout_tab, Texts::tr("排版与范围"), Texts::tr(texts::layout_tab_tip));
    build_tab(PanelArea::task_tab, Texts::tr("转换与任务"), Texts::tr(texts::task_tab_tip));
    // sync_parameters takes no argument, so the new index is dropped and both combo boxes are read
    // afresh. qOverload names the int form, as Qt versions differ in how many forms the signal
    // has.
    connect(image_format, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &MainWindow::sync_parameters);
    connect(sizing, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &MainWindow::sync_parameters);
    layout->addWidget(tabs);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(9);
    reset_button = button(
        Texts::tr("恢复默认"), Texts::tr(texts::reset_tip), [this] { reset_options(); },
        QStringLiteral("secondary"));
    start_button = button(
        Texts::tr("开始"), Texts::tr(texts::start_tip), [this] { start_run(); },
        QStringLiteral("startButton"));
    start_button->setIcon(inked_icon(QStyle::SP_MediaPlay, start_button_ink));
    start_button->setMinimumWidth(116);
    stop_button = button(
        Texts::tr("停止"), Texts::tr(texts::stop_tip), [this] { stop_run(); },
        QStringLiteral("stopButton"));
    stop_button->setIcon(inked_icon(QStyle::SP_MediaStop, stop_button_ink));
    stop_button->setMinimumWidth(84);
    // Nothing runs yet, so there is nothing to stop.
    stop_button->setEnabled(false);
    for (const std::size_t i : fields_in(PanelArea::heading)) {
        actions->addWidget(option_widgets[i]);
    }
    // Keeps the check boxes at the left of the row and pushes the three buttons to its right end.
    actions->addStretch(1);
    actions->addWidget(reset_button);
    actions->addWidget(start_button);
    actions->addWidget(stop_button);
    move_into_heading(layout, actions);
    return widget;
}

void MainWindow::build_tab(PanelArea area, const QString& title, const QString& tooltip) {
    QGridLayout* grid = tab(title, tooltip);
    for (const std::size_t i : fields_in(area)) {
        const PanelField& panel = panel_fields[i];
        // Only this local pointer is swapped for the holder of an engine path row;
        // option_widgets[i] goes on naming the line edit, which carries the value.
        QWidget* widget = option_widgets[i];
        if (panel.look == PanelLook::engine_path) {
            // The label names the row; the field inside takes its name for assistive technology.
            widget = engine_path_row(qobject_cast<QLineEdit*>(widget), shown_text(panel.label));
        }
        field(grid, panel.place.row, panel.place.column, shown_text(panel.label), widget);
    }
}

// The holder has no parent on return; the caller must place it in a layout. It becomes the parent
// of the edit and the button, so the pointer captured by the button's handler lives as long as the
// button does.
QWidget* MainWindow::engine_path_row(QLineEdit* edit, const QString& name) {
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    edit->setAccessibleName(name);
    row->addWidget(edit, 1);
    QPushButton* choose = button(QStringLiteral("…"), Texts::tr(texts::engine_button_tip),
                                 [this, edit] { browse_engine(edit); });
    choose->setFixedWidth(30);
    choose->setObjectName(QStringLiteral("engineButton"));
    // The button's visible text is only "…", so assistive technology gets a name built from the
    // label, for LibreOffice "选择LibreOffice程序" before translation.
    choose->setAccessibleName(qtext(Texts::tr("选择%1程序"), name));
    row->addWidget(choose);
    // Repeats the edit's tooltip for the gap between edit and button.
    holder->setToolTip(edit->toolTip());
    return holder;
}

QWidget* MainWindow::build_progress_card() {
    auto [widget, layout] =
        card(Texts::tr("进度及日志"), standard_icon(QStyle::SP_FileDialogInfoView));

    auto* progress_row = new QHBoxLayout;
    progress_row->setSpacing(9);
    status_label = new QLabel(Texts::tr("就绪"));
    status_label->setObjectName(QStringLiteral("statusLabel"));
    status_label->setAlignment(Qt::AlignCenter);
    status_label->setMinimumWidth(76);
    status_label->setToolTip(Texts::tr(texts::status_tip));
    progress_bar = new QProgressBar;
    // A thousand steps let the bar move by tenths of a percent: 425 is 42.5%.
    progress_bar->setRange(0, 1000);
    progress_bar->setValue(0);
    // Fixed text without a %p placeholder, so it does not follow the value; whoever sets the value
    // has to set the format too.
    progress_bar->setFormat(QStringLiteral("0.0%"));
    progress_bar->setAlignment(Qt::AlignCenter);
    progress_bar->setToolTip(Texts::tr(texts::progress_tip));
    progress_bar->setAccessibleName(Texts::tr("总进度"));
    progress_row->addWidget(status_label, 1);
    progress_row->addWidget(progress_bar, 9);
    layout->addLayout(progress_row);

    detail_label = new QLabel(Texts::tr("等待选择文档"));
    detail_label->setObjectName(QStringLiteral("detailLabel"));
    detail_label->setMinimumWidth(0);
    // With the width hint ignored, a long detail text is cut off instead of widening the window.
    detail_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    layout->addWidget(detail_label);

    auto* log_browser = new QTextBrowser;
    // The browser would otherwise load a clicked link itself and replace the log with it.
    // anchorClicked is still emitted, and open_log_link decides what to do.
    log_browser->setOpenLinks(false);
    log_browser->setOpenExternalLinks(false);
    connect(log_browser, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& url) { open_log_link(url); });
    log_edit = log_browser;
    log_edit->setObjectName(QStringLiteral("logEdit"));
    log_edit->setReadOnly(true);
    // Concerns what a user could paste or drop; code can still insert HTML, which the links need.
    log_edit->setAcceptRichText(false);
    log_edit->setMinimumHeight(layout_values(compact).log_minimum_height);
    // The height hint is ignored too: the log takes what the layout leaves, but no less than the
    // minimum height set above.
    log_edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    // Past 200 blocks the document drops the oldest. A block is a paragraph, so an entry of
    // several paragraphs counts several times. log_tip and export_tip quote the number and must
    // change with it.
    log_edit->document()->setMaximumBlockCount(200);
    log_edit->setLineWrapMode(QTextEdit::WidgetWidth);
    log_edit->setToolTip(Texts::tr(texts::log_tip));
    log_edit->setAccessibleName(Texts::tr("日志"));
    log_follower = new LogFollower(log_edit->verticalScrollBar());
    layout->addWidget(log_edit, 1);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(8);
    // An empty batch goes through the same function as real counts, so the label starts in its
    // usual form.
    count_label = new QLabel(counts_text(BatchState{}));
    count_label->setObjectName(QStringLiteral("detailLabel"));
    // last_images() is called at the click, not here, so the preview follows the latest document.
    preview_button = button(
        Texts::tr("预览"), Texts::tr(texts::preview_tip), [this] { open_preview(last_images()); },
        QStringLiteral("secondary"));
    preview_button->setEnabled(false);
    open_button = button(
        Texts::tr("打开目录"), Texts::tr(texts::open_button_tip), [this] { open_output(); },
        QStringLiteral("secondary"));
    export_button = button(
        Texts::tr("导出日志"), Texts::tr(texts::export_tip), [this] { export_logs(); },
        QStringLiteral("secondary"));
    clear_button = button(
        Texts::tr("清空日志"), Texts::tr(texts::clear_tip), [this] { log_edit->clear(); },
        QStringLiteral("secondary"));
    footer->addWidget(count_label, 1);
    footer->addWidget(preview_button);
    footer->addWidget(open_button);
    footer->addWidget(export_button);
    footer->addWidget(clear_button);
    // Despite its name, the footer row goes into the card's heading line, beside the title.
    move_into_heading(layout, footer);
    return widget;
}

void MainWindow::sync_recursive(bool checked) {
    preserve->setEnabled(checked);
    if (!checked) {
        // A disabled check box keeps its tick, so it is cleared as well. Ticking `recursive` again
        // enables `preserve` but does not bring the old tick back.
        preserve->setChecked(false);
    }
}

// Compares the model's value kept as item data, not the label, so the rules hold in every
// interface language. With "dpi" chosen the width is disabled; with "JPEG" the quality is enabled.
// Only the enabled state changes, and the numbers stay. A combo box with no current item gives an
// empty text, which disables the width and enables the quality.
void MainWindow::sync_parameters() {
    const auto is = [](const QComboBox* combo, std::string_view text) {
        return combo->currentData().toString().toStdString() == text;
    };
    width_spin->setEnabled(is(sizing, sizing_text(Sizing::width)));
    // Quality applies to the lossy formats only.
    quality->setEnabled(!is(image_format, image_format_info(ImageFormat::png).text));
}

} // namespace tessvane::ui
