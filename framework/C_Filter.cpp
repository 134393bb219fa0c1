/*
 * Builds a small dialog with OK and Cancela buttons; each click passes through run() to a virtual
 * handler that records the outcome in ModalResult and then closes, so a derived dialog can replace
 * either step.
 */
#include "framework/C_Filter.h"
#include "platform/ui/ToolButton.h"

TFilter::TFilter(QWidget* parent) : TFormBase(parent)
{
    setWindowTitle(QStringLiteral("Filter"));
    installKeyPreview(true);
    B_OK = addToolButton(QStringLiteral("&OK"), QString(), ui::glyph(ui::Glyph::Ok));
    B_OK->setObjectName(QStringLiteral("B_OK"));
    B_Cancela = addToolButton(QStringLiteral("&Cancela"), QString(), ui::glyph(ui::Glyph::Cancel));
    B_Cancela->setObjectName(QStringLiteral("B_Cancela"));
    connect(B_OK, &QAbstractButton::clicked, this, [this] { run([this] { B_OKClick(); }); });
    connect(B_Cancela, &QAbstractButton::clicked, this, [this] { run([this] { B_CancelaClick(); }); });
}

void TFilter::B_OKClick()
{
    // Set before close(), so the outcome is in place when closing starts.
    ModalResult = QDialog::Accepted;
    close();
}

void TFilter::B_CancelaClick()
{
    ModalResult = QDialog::Rejected;
    close();
}
