/*
 * Turns the layout mode into concrete sizes, builds the Qt style sheet for a control height, and
 * draws the tick and arrow pictures that sheet refers to. The mode comes from the window's size
 * and selects one set of values, whose control height is what the sheet's rules are built from.
 * The sheet holds only the paths of the pictures, so both functions must be given the same folder
 * and the files must be there by the time Qt loads them. The three file names appear in both
 * functions and have to change together.
 */
#include "ui/style_sheet.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QStringList>

namespace tessvane::ui {

LayoutValues layout_values(bool compact) {
    if (compact) {
        // The values are positional and follow the field order of LayoutValues, so a field added
        // or moved there must be changed in both returns. Each inner brace is a QMargins: left,
        // top, right, bottom. The last three numbers here are the tab's vertical spacing 6, the
        // log's minimum height 36 and the control height 25.
        return {9, 10, {14, 10, 14, 13}, {13, 8, 13, 8}, 6, {9, 6, 9, 6}, 6, 36, 25};
    }
    // The normal layout has a control height of 31 and keeps at least 90 for the log.
    return {10, 16, {14, 15, 14, 13}, {13, 12, 13, 13}, 9, {9, 8, 9, 8}, 9, 90, 31};
}

QFont layout_font(bool compact) {
    QFont font(QStringLiteral("Microsoft YaHei UI"));
    // The size comes from the same values as the spacings, 9 points compact and 10 normal, so font
    // and layout change together.
    font.setPointSize(layout_values(compact).font_points);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

bool compact_for_window(QSize size) {
    // One short side is enough: 1200 × 739 and 949 × 900 are compact, while 950 × 740 is exactly
    // large enough for the normal layout.
    return size.height() < 740 || size.width() < 950;
}

// Builds the sheet from an ordered table of rules. Between selectors of equal weight Qt lets the
// later one win, so moving a row can change the look: the padding-right of QComboBox works only
// after the shared field rule that sets padding on all sides, and a selected tab under the mouse
// takes its colours from the later hover rule. A selector with an object name outweighs a plain
// one, which is why the stop and secondary buttons bring their own hover, pressed and disabled
// rows, while the start button inherits those of QPushButton.
QString style_sheet(int control_height, const QString& icons) {
    // A backslash starts an escape in a style sheet, so a Windows path such as C:\x\icons has to
    // become C:/x/icons before it goes into a url.
    const QString folder = QDir::fromNativeSeparators(icons);
    const auto image = [&](const char* file) {
        // Both values go in with one arg call, which does not search the text it has just
        // inserted, so a folder name that contains "%2" stays intact. The quotes keep blanks in
        // the path from ending the url.
        return QStringLiteral("image:url(\"%1/%2\");").arg(folder, QLatin1String(file));
    };
    // Qt applies min-height to the contents alone, with padding and border added outside. At
    // height 31 a push button with 1px padding and a 1px border therefore comes to at least 31 + 2
    // + 2 = 35.
    const QString h = QStringLiteral("min-height:%1px;").arg(control_height);
    // For the start and stop buttons: 35px at control height 31, 29px at 25.
    const QString h4 = QStringLiteral("min-height:%1px;").arg(control_height + 4);
    const QString arrow = QStringLiteral("width:8px; height:8px;");

    // The control height and the icon folder are written into the text itself, so a change of
    // either needs a newly built sheet.
    const std::pair<QString, QString> rules[] = {
        {"QMainWindow, QWidget#main", "background:#eef3f8;"},
        {"QWidget", "color:#27364b;"},
        {"QWidget#card", "background:#ffffff; border:1px solid #e6ecf3; border-radius:12px;"},
        {"QLabel", "background:transparent; border:none;"},
        {"QLabel#cardTitle", "font-weight:700; color:#203954;"},
        {"QLabel#detailLabel", "color:#65748a;"},
        // The label of a disabled field is muted with it.
        {"QLabel:disabled", "color:#a1adba;"},
        {"QLineEdit, QSpinBox, QDoubleSpinBox, QComboBox",
         "background:#f7f9fc; border:1px solid #d7e0ea; border-radius:5px; " + h +
             " padding:0px 7px; selection-background-color:#2f80ed; selection-color:white;"},
        {"QLineEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus, QComboBox:focus",
         "border:1px solid #2f80ed; background:#ffffff;"},
        {"QLineEdit:disabled, QComboBox:disabled, QSpinBox:disabled, QDoubleSpinBox:disabled",
         "color:#96a1af; background:#f2f4f7; border-color:#e3e8ed;"},
        {"QComboBox", "padding-right:21px;"},
        {"QComboBox::drop-down",
         "subcontrol-origin:padding; subcontrol-position:top right; width:21px; border-left:1px "
         "solid #e0e6ee; border-top-right-radius:5px; border-bottom-right-radius:5px;"},
        {"QComboBox::down-arrow", image("down.png") + " " + arrow},
        {"QComboBox QAbstractItemView",
         "background:white; border:1px solid #d7e0ea; selection-background-color:#e5efff; "
         "selection-color:#1d5fbc; padding:4px;"},
        {"QSpinBox, QDoubleSpinBox", "padding-right:18px;"},
        {"QSpinBox::up-button, QDoubleSpinBox::up-button",
         "subcontrol-origin:border; subcontrol-position:top right; width:17px; border-left:1px "
         "solid #e0e6ee; border-bottom:1px solid #e0e6ee; border-top-right-radius:5px; "
         "background:#edf2f8;"},
        {"QSpinBox::down-button, QDoubleSpinBox::down-button",
         "subcontrol-origin:border; subcontrol-position:bottom right; width:17px; "
         "border-left:1px solid #e0e6ee; border-bottom-right-radius:5px; background:#edf2f8;"},
        {"QSpinBox::up-button:hover, QSpinBox::down-button:hover, "
         "QDoubleSpinBox::up-button:hover, QDoubleSpinBox::down-button:hover",
         "background:#dce9fb;"},
        {"QSpinBox::up-arrow, QDoubleSpinBox::up-arrow", image("up.png") + " " + arrow},
        {"QSpinBox::down-arrow, QDoubleSpinBox::down-arrow", image("down.png") + " " + arrow},
        {"QPushButton", "background:#347fe6; color:white; border:1px solid #347fe6; "
                        "border-radius:6px; " +
                            h + " padding:1px 12px; font-weight:600;"},
        {"QPushButton:hover", "background:#236ed4; border-color:#236ed4;"},
        {"QPushButton:pressed", "background:#155bbd; border-color:#155bbd;"},
        {"QPushButton:focus", "border:1px solid #123b74;"},
        {"QPushButton:disabled", "background:#e3e9f1; color:#96a3b3; border-color:#e3e9f1;"},
        {"QPushButton#startButton", h4},
        {"QPushButton#stopButton", "background:#e35363; border-color:#e35363; " + h4},
        {"QPushButton#stopButton:hover", "background:#d83d50; border-color:#d83d50;"},
        {"QPushButton#stopButton:pressed", "background:#bc283a; border-color:#bc283a;"},
        {"QPushButton#stopButton:disabled",
         "background:#f5e4e7; color:#c59aa1; border-color:#f0dce0;"},
        // The narrow "…" of an engine path row: the padding above would leave its text no room.
        {"QPushButton#engineButton", "padding:1px 0px;"},
        {"QPushButton#secondary",
         "background:#f0f5fc; color:#38618f; border:1px solid #dce6f2; font-weight:400;"},
        {"QPushButton#secondary:hover", "background:#e2edfb; border-color:#a9c9ee;"},
        {"QPushButton#secondary:pressed", "background:#cddff6; border-color:#7dabdf;"},
        {"QPushButton#secondary:disabled",
         "color:#a1adba; background:#f4f6f9; border-color:#e8ecf1;"},
        {"QCheckBox", "spacing:6px; background:transparent; " + h},
        {"QCheckBox:disabled", "color:#a1adba;"},
        {"QCheckBox::indicator", "width:15px; height:15px;"},
        {"QCheckBox::indicator:unchecked",
         "border:1px solid #bccada; border-radius:3px; background:#f9fbfd;"},
        {"QCheckBox::indicator:unchecked:hover", "border:1px solid #2f80ed; background:#edf5ff;"},
        {"QCheckBox::indicator:checked",
         "border:1px solid #2f80ed; border-radius:3px; background:#2f80ed; " + image("check.png")},
        {"QCheckBox::indicator:checked:hover", "background:#216bcf; border-color:#216bcf;"},
        {"QCheckBox::indicator:disabled", "border-color:#d8e0e9; background:#eef1f5;"},
        // A disabled tick stays visible, muted.
        {"QCheckBox::indicator:checked:disabled", "border-color:#a9c4ea; background:#a9c4ea;"},
        {"QTabWidget::pane", "border:1px solid #e0e7f0; border-radius:7px; background:white;"},
        {"QTabBar::tab", "background:#f3f6fa; color:#64768c; padding:6px 15px; margin:0 3px 3px "
                         "0; border:1px solid transparent; border-radius:5px;"},
        {"QTabBar::tab:selected",
         "background:#e7f0ff; color:#2267c3; border-color:#c9ddfb; font-weight:600;"},
        {"QTabBar::tab:hover", "color:#1a63c2; background:#eaf2ff;"},
        {"QLabel#statusLabel",
         "background:#e7f2ff; color:#2266b4; border-radius:6px; padding:5px 8px;"},
        {"QProgressBar", "background:#edf2f8; border:1px solid #dce5ef; border-radius:6px; "
                         "text-align:center; color:#1e426e; " +
                             h + " font-weight:600;"},
        {"QProgressBar::chunk", "background:#84b7fa; border-radius:5px;"},
        {"QTextEdit#logEdit",
         "background:#252c37; color:#dce5f2; border:1px solid #202631; "
         "border-radius:7px; padding:7px; selection-background-color:#3d6595;"},
        // The log view's scroll bar is dark like the view.
        {"QTextEdit#logEdit QScrollBar:vertical",
         "background:#252c37; width:10px; margin:0px; border:none;"},
        {"QTextEdit#logEdit QScrollBar::handle:vertical",
         "background:#4b5668; min-height:24px; border-radius:4px; margin:1px;"},
        {"QTextEdit#logEdit QScrollBar::handle:vertical:hover", "background:#64718a;"},
        {"QTextEdit#logEdit QScrollBar::add-line:vertical, "
         "QTextEdit#logEdit QScrollBar::sub-line:vertical",
         "height:0px; border:none;"},
        {"QTextEdit#logEdit QScrollBar::add-page:vertical, "
         "QTextEdit#logEdit QScrollBar::sub-page:vertical",
         "background:transparent;"},
        {"QTextEdit#tutorial", "background:white; border:1px solid #dce5ef; border-radius:7px; "
                               "padding:12px; color:#2c3a4d;"},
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
    QStringList lines;
    // Keeps the table's order, which the overriding rows depend on.
    for (const auto& [selector, declarations] : rules) {
        lines << selector + QStringLiteral(" { ") + declarations + QStringLiteral(" }");
    }
    return lines.join(QLatin1Char('\n'));
}

// The folder must already exist, because saving an image creates the file but not its directories.
// Files of the same names are overwritten.
bool draw_style_icons(const QString& folder) {
    struct Icon {
        const char* file;
        QPointF points[3];
        const char* colour;
    };
    // Each icon is a line through three points on a 32 × 32 canvas whose y axis points down: the
    // tick falls from (5, 16) to (12, 23) and rises to (27, 8). The down arrow is the up arrow
    // with the heights 12 and 21 exchanged. The tick is white because it lies on the blue fill of
    // a checked box.
    const Icon icons[] = {
        {"check.png", {{5, 16}, {12, 23}, {27, 8}}, "#ffffff"},
        {"up.png", {{7, 21}, {16, 12}, {25, 21}}, "#667a94"},
        {"down.png", {{7, 12}, {16, 21}, {25, 12}}, "#667a94"},
    };
    bool saved = true;
    for (const Icon& icon : icons) {
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, so it must be cleared before drawing; what stays
        // transparent lets the control's own background show through.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The two strokes are drawn as separate lines, so the round caps are what fills the corner
        // at the middle point.
        painter.setPen(QPen(QColor(QLatin1String(icon.colour)), 3, Qt::SolidLine, Qt::RoundCap,
                            Qt::RoundJoin));
        painter.drawLine(icon.points[0], icon.points[1]);
        painter.drawLine(icon.points[1], icon.points[2]);
        // Finishes the drawing before the image is saved; the painter's destructor would run only
        // at the end of the loop body, after the save.
        painter.end();
        // The save stands left of && so that it runs even after an earlier failure: if "check.png"
        // cannot be written, both arrows are still tried and the result stays false.
        saved = image.save(QDir(folder).filePath(QLatin1String(icon.file)), "PNG") && saved;
    }
    return saved;
}

} // namespace tessvane::ui
