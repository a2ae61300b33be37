// TFrmControl: the designer's canvas, a window of its own that floats over
// the inspector's grey area while the "Settings Window" page is shown.
#pragma once

#include <QWidget>

namespace maker {

class TFrmControl : public QWidget
{
    Q_OBJECT
public:
    explicit TFrmControl(QWidget *parent = nullptr);
};

} // namespace maker
