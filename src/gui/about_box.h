#pragma once

#include <QDialog>
#include <QWidget>

namespace velukons {

// frmAbout: product, version and the system information button.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    AboutBox();

protected:
    void closeEvent(QCloseEvent* event) override;
};

// labtest: shows two labels, to check a label file.
class LabelTest : public QWidget {
    Q_OBJECT
public:
    LabelTest();
};

// frmSplashvelu: the start picture of edition 1; any key, a click or losing the focus closes it.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    SplashScreen();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

} // namespace velukons
