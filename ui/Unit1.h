#pragma once
// The main window, one code for every system; the platform layer gives it
// its controls.

#include <optional>
#include <string>

#include "Controls.h"
#include "GameCars.h"
#include "HyperCheckBox.h"
#include "HyperListBox.h"
#include "OpenDialog.h"
#include "SpeedButton.h"

class TForm1 : public platform::TForm {
public:
    TForm1();

    platform::TImage* Image1;
    THyperListBox* List1;
    platform::TOpenDialog* OpenDialog1;
    THyperCheckBox* LowSpeed;
    platform::TSpeedButton* ExitB;
    platform::TSpeedButton* Update;
    platform::TSpeedButton* Restore;
    THyperCheckBox* MedSpeed;
    THyperCheckBox* Sabotage;
    platform::TLabel* Label1;
    platform::TLabel* Label2;

    // Asks for Porsche.exe unless StartGame names the game. A cancel lists no
    // cars; so does a StartGame that names nothing, after an error box.
    void FormCreate(platform::TObject* Sender);
    // As typed on the command line: the game folder or its executable. Set
    // before the form is created.
    static std::optional<std::string> StartGame;
    // Any mouse button on one mode box unticks the other two.
    void LowSpeedMouseDown(platform::TObject* Sender, platform::TMouseButton Button, platform::TShiftState Shift,
                           int X, int Y);
    void MedSpeedMouseDown(platform::TObject* Sender, platform::TMouseButton Button, platform::TShiftState Shift,
                           int X, int Y);
    void SabotageMouseDown(platform::TObject* Sender, platform::TMouseButton Button, platform::TShiftState Shift,
                           int X, int Y);
    void ExitBClick(platform::TObject* Sender);
    // In the first ticked mode; with none selected, asks whether to patch
    // every car.
    void UpdateClick(platform::TObject* Sender);
    // With none selected, asks whether to restore every changed car.
    void RestoreClick(platform::TObject* Sender);

    std::string List1RowTip(int Row);

    // Filled once by FormCreate.
    GameCars Session;
};

extern TForm1* Form1;
