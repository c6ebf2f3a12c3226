#pragma once
// The usage instructions: the complete guide as scrollable rich text, and below it the maker's
// two codes with their captions.

#include <QDialog>
#include <QSize>

namespace tessvane::ui {

struct UsageDialogLayout {
    QSize initial;
    QSize minimum;
    int image_side; // the two codes' height
};

// From the available geometry of the primary screen (W × H): min(820, W − 40) × min(720, H − 50)
// at first, at least min(540, W − 40) × min(410, H − 50), codes 112 high below 750, else 128.
UsageDialogLayout usage_dialog_layout(QSize available);

// The guide's rich text in the interface language (a resource of the program).
QString usage_guide_html();

class UsageInstructions : public QDialog {
    Q_OBJECT
public:
    UsageInstructions(QWidget* parent, QSize available);
};

} // namespace tessvane::ui
