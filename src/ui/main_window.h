#pragma once
// The program's one main window: paths, parameters, run control, progress and log.
//
// The class is cut by concern over several files: main_window.cpp (the shell: construction,
// menu, messages, web pages, help), panel_builders.cpp and parameter_panel.cpp (the widgets and
// their enable rules; the option fields are built from their table, panel_fields.h),
// options_binding.cpp (widgets ↔ options record, settings), path_browsing.cpp (the browse dialogs
// of the path fields), run_control.cpp (start, stop, progress, log), preview_control.cpp (the
// preview of the converted images and the links of the log).

#include "base/interface_language.h"
#include "batch/batch_state.h"
#include "model/options.h"
#include "model/options_fields.h"
#include "ui/desktop.h"

#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QRect>
#include <QSettings>
#include <QString>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTextEdit;
class QUrl;
class QVBoxLayout;

namespace tessvane {
class BatchWorker;
}

namespace tessvane::ui {

struct ButtonInk;
class LogFollower;
class PathEdit;
class PreviewDialog;
enum class PanelArea : unsigned char; // panel_fields.h

// What the window needs from outside; tests pass their own.
struct WindowServices {
    std::unique_ptr<Desktop> desktop;    // default: the system's
    std::unique_ptr<QSettings> settings; // default: the user's store of this program
    // The available geometry of the primary screen; default: read from the screen.
    std::function<QSize()> available_screen;
    // The available geometries of every screen; default: read from the screens.
    std::function<QList<QRect>()> available_screens;
    // The program and leading arguments that start a document-job child (see BatchWorker);
    // default: this program.
    std::vector<std::string> child_command;
};

class MainWindow : public QMainWindow {
public:
    explicit MainWindow(WindowServices services = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Shell.
    void notify_input(const QString& message);
    void open_url(const QString& url);
    void show_help();
    // Keeps `language` in the settings store as the language of the next start.
    void choose_language(Language language);
    Desktop& desktop() { return *desktop_; }
    QSettings& settings() { return *settings_; }

    // Parameter panel.
    void sync_recursive(bool checked);
    void sync_parameters();

    // Options binding and settings.
    Options get_options() const;
    void set_options(const Options& options);
    void restore_settings();
    // The size and position of an earlier run, where they still fit a screen.
    void restore_geometry();
    void save_settings();
    void reset_options();
    void choose_background();
    void update_background_button();

    // Path fields.
    QString dialog_directory() const;
    void browse_files(bool append = false);
    void browse_folder(bool append = false);
    void set_sources(const QStringList& paths, bool append);
    void browse_output();
    void browse_engine(QLineEdit* edit);

    // Style and adaptive layout.
    void prepare_style_icons();
    void apply_style();

    // Run control, progress and log view.
    void start_run();
    void stop_run();
    void refresh_progress();
    void finish_run();
    void open_output();
    void export_logs();
    // The images of the last document of the last batch with images; empty when it had none.
    QStringList last_images() const;
    // Every image path listed for the document whose first image is `first` ({first} alone when
    // no batch of this window listed it).
    QStringList images_of(const QString& first) const;
    // Shows `images` (one document's parts) in the preview dialog, made on first use.
    void open_preview(const QStringList& images);
    // A click on a link of the log: a preview link opens the preview of its document, any other
    // address goes to the desktop.
    void open_log_link(const QUrl& url);
    // Appends one line; `timestamp` defaults to the local time now ("HH:MM:SS").
    void append_log(const QString& message, const QString& level = QStringLiteral("INFO"),
                    const QString& timestamp = {});

    // Fields of the window's state.
    BatchWorker* worker = nullptr;
    bool pending_close = false;
    double started_at = 0.0;
    std::optional<BatchState> last_state; // empty at start and at every new run
    QString background = QStringLiteral("#f1f3f5");
    std::vector<QWidget*> control_widgets;
    QTemporaryDir ui_assets;
    bool compact = false;
    QTimer timer;
    int outside_percent = -1; // the whole percent the title and the launcher show, -1 for none
    // The image paths (at most the first 20 of each) of every document converted by this
    // window's batches, in order; filled on the worker's thread.
    struct DocumentImages {
        std::mutex lock;
        std::vector<QStringList> documents;
    };
    std::shared_ptr<DocumentImages> document_images = std::make_shared<DocumentImages>();
    std::size_t run_first_document = 0; // the first entry of the last batch
    PreviewDialog* preview_dialog = nullptr;

    // Widgets (created by build_ui). The widget of each option, in the order of the option table
    // (for an engine path the line edit, not its row); the members below name some of them.
    std::array<QWidget*, option_fields.size()> option_widgets{};
    QWidget* path_card = nullptr;
    PathEdit* source_edit = nullptr;
    PathEdit* output_edit = nullptr;
    QPushButton* source_browse = nullptr;
    QPushButton* output_browse = nullptr;
    QCheckBox* recursive = nullptr;
    QCheckBox* preserve = nullptr;
    QTabWidget* tabs = nullptr;
    QComboBox* image_format = nullptr;
    QComboBox* sizing = nullptr;
    QSpinBox* width_spin = nullptr;
    QSpinBox* dpi = nullptr;
    QSpinBox* quality = nullptr;
    QSpinBox* max_height = nullptr;
    QSpinBox* gap = nullptr;
    QSpinBox* padding = nullptr;
    QPushButton* background_button = nullptr;
    QLineEdit* suffix = nullptr;
    QLineEdit* page_range = nullptr;
    QLineEdit* password = nullptr;
    QComboBox* page_size = nullptr;
    QComboBox* encoding = nullptr;
    QCheckBox* landscape = nullptr;
    QDoubleSpinBox* margin = nullptr;
    QDoubleSpinBox* line_spacing = nullptr;
    QFontComboBox* font_family = nullptr;
    QSpinBox* font_size = nullptr;
    QComboBox* office_engine = nullptr;
    QComboBox* file_group = nullptr;
    QComboBox* trim = nullptr;
    QSpinBox* memory = nullptr;
    QSpinBox* timeout = nullptr;
    QSpinBox* html_wait = nullptr;
    QCheckBox* html_network = nullptr;
    QLineEdit* office_path = nullptr;
    QLineEdit* browser_path = nullptr;
    QCheckBox* report_check = nullptr;
    QCheckBox* open_check = nullptr;
    QPushButton* reset_button = nullptr;
    QPushButton* start_button = nullptr;
    QPushButton* stop_button = nullptr;
    QLabel* status_label = nullptr;
    QProgressBar* progress_bar = nullptr;
    QLabel* detail_label = nullptr;
    QTextEdit* log_edit = nullptr;
    LogFollower* log_follower = nullptr;
    QLabel* count_label = nullptr;
    QPushButton* preview_button = nullptr;
    QPushButton* open_button = nullptr;
    QPushButton* export_button = nullptr;
    QPushButton* clear_button = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Shows the detail line's tooltip text elided in the middle to the line's width.
    void elide_detail();
    // Before the first run: the detail line says which path is still missing, or that the
    // window is ready.
    void show_idle_detail();
    // The batch's percentage outside the window: in the title ("37% · ") and on the launcher
    // entry; each whole percent once.
    void show_outside_progress(double percent);
    // Back to the plain title and no launcher progress; a notification of how the batch ended
    // when the window is not the active one.
    void end_outside_progress(const std::optional<BatchState>& state);
    // Gives the root layout, the cards, the tab grids and the log view the sizes of the mode.
    void apply_layout_values();

    // Builders.
    QIcon standard_icon(QStyle::StandardPixmap name) const;
    // A standard icon drawn in a button's text colours (its shape kept, its colours replaced).
    QIcon inked_icon(QStyle::StandardPixmap name, const ButtonInk& ink) const;
    std::pair<QWidget*, QVBoxLayout*> card(const QString& title, const QIcon& icon);
    QPushButton* button(const QString& text, const QString& tooltip,
                        std::function<void()> callback = {}, const QString& name = {});
    // The widget of option `index` of the option table, before it shows a value.
    QWidget* make_option_widget(std::size_t index);
    void field(QGridLayout* grid, int row, int column, const QString& title, QWidget* widget);
    QGridLayout* tab(const QString& title, const QString& tooltip);

    void build_ui();
    void build_menu();
    void build_language_menu();
    QWidget* build_path_card();
    QWidget* build_parameter_card();
    QWidget* build_progress_card();
    void build_option_widgets();
    void build_tab(PanelArea area, const QString& title, const QString& tooltip);
    QWidget* engine_path_row(QLineEdit* edit, const QString& name);

    // Option `index` of the option table: its widget shows `options`' value; `options` takes
    // the value its widget shows.
    void show_option(std::size_t index, const Options& options);
    void read_option(std::size_t index, Options& options) const;

    std::unique_ptr<Desktop> desktop_;
    std::unique_ptr<QSettings> settings_;
    std::vector<std::string> child_command_;
    std::function<QSize()> available_screen_;
    std::function<QList<QRect>()> available_screens_;
};

} // namespace tessvane::ui
