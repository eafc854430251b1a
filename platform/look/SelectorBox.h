#pragma once
// A drop-down list whose rows are 13 pixels high. Qt builds a combo box's whole popup the moment
// its list view is touched, so the rows are sized when the list is first opened rather than
// while the window starts.

#include <QComboBox>

class TSelectorBox : public QComboBox {
    Q_OBJECT

public:
    static constexpr int ItemHeight = 13;

    explicit TSelectorBox(QWidget* parent = nullptr);
    void showPopup() override;

private:
    bool FRowsSized = false;
};
