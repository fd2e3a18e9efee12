#pragma once
// The about box: program name and version, terms, the Bible translation and the maker's
// web site. Created hidden at start-up (its controls when first shown) and shown modeless
// from the main window's menu.
#include "desktop/placement.h"
#include "os/services.h"
#include "widgets/widgets.h"
#include "resources/pictures.h"

#include <QDialog>
#include <QGroupBox>

namespace quelvar {

// A group box that keeps clicks inside it to itself.
class TGroupBox : public QGroupBox {
    Q_OBJECT
public:
    using QGroupBox::QGroupBox;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    TAboutBox(Shell& shell, QWidget* parent = nullptr);

    // The controls below exist from the box's first showing on; before that they are
    // null. Calling it again does nothing.
    void BuildControls();

    TImage* Image1 = nullptr;
    TImage* Image3 = nullptr;
    TImage* Image2 = nullptr;
    TLabel* ProductName = nullptr;
    TLabel* Version = nullptr;
    TLabel* Copyright = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label3 = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label5 = nullptr;

    // Shows the box, centred on the primary screen the first time and where it was left
    // later; an open box comes to the front, also from minimised.
    void ShowModeless();
    void setVisible(bool visible) override;

    void FormClick();
    void Image1Click();
    void Label3Click();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Return or Space on the focused link opens it; Escape closes the box.
    void keyPressEvent(QKeyEvent* event) override;
    // Undoes a minimise of the box alone.
    void changeEvent(QEvent* event) override;

private:
    Shell& shell_;
    WindowPlacement* placement_;
    bool shownBefore_ = false;
    bool pressed_ = false;
};

} // namespace quelvar
