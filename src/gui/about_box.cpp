/*
 * Builds three small windows in code: an about dialog, a two-label test window and a frameless
 * start picture. Their texts come from program_info() and get_label(), and named_label() gives
 * each label an object name by which it can be found. All three delete themselves on close, so
 * they must be created with new and not used afterwards. The about dialog also restores its
 * position when built and saves it when closed.
 */
#include "gui/about_box.h"

#include "common/labels.h"
#include "common/program_info.h"
#include "gui/form_position_widgets.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace velukons {
namespace {

QString system_information_program() {
    // The order is the preference: the first name found on the PATH wins, and an empty result
    // means none is installed.
    for (const char* program : {"hardinfo", "kinfocenter", "gnome-system-monitor"}) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(program));
        if (!path.isEmpty()) {
            return path;
        }
    }
    return QString();
}

// The parent owns the label; the caller still has to add it to a layout.
QLabel* named_label(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    return label;
}

} // namespace

AboutBox::AboutBox() {
    const ProgramInfo& info = program_info();
    setObjectName(QStringLiteral("frmAbout"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(info.product_title + QStringLiteral("-Info"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(named_label(this, "lblTitle", get_label(edition_title(info.edition))));
    layout->addWidget(
        named_label(this, "lblVersion", QStringLiteral("Version ") + info.version_text));
    layout->addWidget(named_label(this, "lblDescription",
                                  info.product_name + u' ' + get_label(label::about_purpose_1) +
                                      u' ' + info.product_name + u' ' +
                                      get_label(label::about_purpose_2)));
    // Edition 2 gets an empty text, but the label itself exists in every edition.
    layout->addWidget(named_label(this, "lblDisclaimer",
                                  info.edition == 2 ? QString()
                                                    : get_label(label::about_copyright_1) +
                                                          get_label(label::about_copyright_2)));
    auto* ok = new QPushButton(get_label(label::ok), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setToolTip(get_label(label::about_close_tip));
    ok->setDefault(true);
    auto* system = new QPushButton(get_label(label::system_info_button), this);
    system->setObjectName(QStringLiteral("cmdSysInfo"));
    system->setToolTip(get_label(label::system_info_tip));
    layout->addWidget(ok);
    layout->addWidget(system);
    // close() sends a close event, so OK also passes through closeEvent and the position is saved.
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
    // The system's information program: a desktop's own where one is installed. Without one the
    // button would do nothing, so it is not shown.
    const QString program = system_information_program();
    system->setHidden(program.isEmpty());
    // The path is captured by value because the local is gone by the time of a click. A detached
    // process keeps running after this program ends.
    connect(system, &QPushButton::clicked, this,
            [program] { QProcess::startDetached(program, {}); });
    load_frmpos(this, 0, 0, 6030, 4275);
    // Comes last: the size hint needs every widget in the layout and leaves out a hidden button,
    // and the fixed size overrides one set before.
    setFixedSize(sizeHint());
}

void AboutBox::closeEvent(QCloseEvent* event) {
    // Saved first, while the dialog is still on screen; the base handler hides it.
    save_frmpos(this);
    QDialog::closeEvent(event);
}

LabelTest::LabelTest() {
    setObjectName(QStringLiteral("labtest"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(named_label(this, "Label1", get_label(label::name_line_1)));
    layout->addWidget(named_label(this, "Label2", get_label(label::name_line_2)));
    auto* end = new QPushButton(QStringLiteral("Ende"), this);
    end->setObjectName(QStringLiteral("Command1"));
    layout->addWidget(end);
    connect(end, &QPushButton::clicked, this, &QWidget::close);
}

SplashScreen::SplashScreen() {
    setObjectName(QStringLiteral("frmSplashvelu"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::FramelessWindowHint);
    const ProgramInfo& info = program_info();
    auto* layout = new QVBoxLayout(this);
    auto* title = named_label(this, "lblProductName", info.product_title);
    QFont font = title->font();
    font.setPointSize(font.pointSize() * 2);
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
    layout->addWidget(
        named_label(this, "lblVersion", QStringLiteral("Version ") + info.version_text));
    layout->addWidget(named_label(this, "lblCopyright", QString()));
    // A plain QWidget takes no focus by default, and without having had it focusOutEvent would not
    // fire.
    setFocusPolicy(Qt::StrongFocus);
}

void SplashScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Centred across, 1000 twips above the middle of the work area.
    QWidget* frame = parentWidget() ? parentWidget() : this;
    // With neither parent nor grandparent to centre in, the window stays where it was placed.
    if (QWidget* area = frame->parentWidget()) {
        // The size must be settled before the centring reads it. In an area of 1000 by 700, a
        // frame of 400 by 300 goes to x 300 and y 200 - 66 = 134, as 1000 / 15 is cut to 66
        // pixels.
        frame->adjustSize();
        frame->move((area->width() - frame->width()) / 2,
                    (area->height() - frame->height()) / 2 - 1000 / 15);
    }
}

void SplashScreen::keyPressEvent(QKeyEvent*) {
    close();
}

void SplashScreen::mousePressEvent(QMouseEvent*) {
    close();
}

void SplashScreen::focusOutEvent(QFocusEvent*) {
    close();
}

} // namespace velukons
