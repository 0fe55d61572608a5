#pragma once
// The main window: the car list on its yellow panel, the three mode check
// boxes and the three flat buttons, on the background picture. The same code
// on every system; the platform layer gives it its controls.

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
    // Builds the window and its controls as the form description lays them out.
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

    // Asks for Porsche.exe and lists the game's cars; a cancel lists none.
    // With a StartGame, lists that game's cars without asking; one that
    // names nothing is said in the error box and lists none.
    void FormCreate(platform::TObject* Sender);
    // The game named on the command line, as typed: its folder or its
    // executable. Set before the form is created.
    static std::optional<std::string> StartGame;
    // A press of any button on one mode box unticks the other two.
    void LowSpeedMouseDown(platform::TObject* Sender, platform::TMouseButton Button, platform::TShiftState Shift,
                           int X, int Y);
    void MedSpeedMouseDown(platform::TObject* Sender, platform::TMouseButton Button, platform::TShiftState Shift,
                           int X, int Y);
    void SabotageMouseDown(platform::TObject* Sender, platform::TMouseButton Button, platform::TShiftState Shift,
                           int X, int Y);
    void ExitBClick(platform::TObject* Sender);
    // Patches the selected car in the first ticked mode, after its backup.
    // With cars listed and none selected, asks whether to patch every car.
    void UpdateClick(platform::TObject* Sender);
    // Puts the selected car's backup back and removes the backup. With cars
    // listed and none selected, asks whether to restore every changed car.
    void RestoreClick(platform::TObject* Sender);

    // The tip of a row of the car list: its car file and the car's state.
    std::string List1RowTip(int Row);

    // The cars of the run: the rows of List1 and their car files (CarFiles,
    // CarCount), filled once by FormCreate.
    GameCars Session;
};

extern TForm1* Form1;
