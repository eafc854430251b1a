#pragma once
// The program's one window: a file-name field, the release and beta selectors, the version label
// and Save. Its layout comes from Main.ui; every control keeps the state that outlives an event,
// so the handlers hold none of their own.

#include "Form.h"
#include "VersionStamp.h"
#include "ui_Main.h"

// The controls are the generated class's members, named as in Main.ui: RadBeta, PnlBeta,
// BetaVerMajor, BetaVerMinor, PnlRelease, RelVerMajor, RelVerMinor, LblVersion, RelVerVendor,
// BtnSave, RadRelease and EdtFileName.
class TFrmMain : public TForm, public Ui::TFrmMain {
    Q_OBJECT
public:
    // Builds every control in its starting state, then runs FormCreate.
    explicit TFrmMain(QWidget* owner = nullptr);

    void RadBetaClick();
    void FormCreate();
    void RelVerVendorChange();
    void RelVerMajorChange();
    void RelVerMinorChange();
    void BetaVerMajorChange();
    void BetaVerMinorChange();
    void BtnSaveClick();
    void EdtFileNameChange();

    void UpdateVersionLabel();

    // The selectors' indexes of the kind that is checked: what the label shows and Save writes.
    TSelection CheckedSelection() const;

private:
    void SetUpWindow();
    void SetUpControls();
    void ConnectHandlers();
    void KeepCheckedRadioTabStop();
    void ShowCheckedKindPanel();
};
