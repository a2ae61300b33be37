/*
 * Builds the designer canvas as a frameless tool window of 400×300 pixels.
 */
#include "ControlUnit.h"

namespace maker {

TFrmControl::TFrmControl(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmControl"));
    resize(400, 300);
}

} // namespace maker
