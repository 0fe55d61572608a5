#include "Unit1.h"

#include <atomic>
#include <exception>
#include <functional>
#include <vector>

#include "AdministratorOffer.h"
#include "BackgroundPicture.h"
#include "CarFailure.h"
#include "CarFilePaths.h"
#include "CarModes.h"
#include "ErrorBox.h"
#include "FolderBar.h"
#include "GameCars.h"
#include "GameSearch.h"
#include "JpegPicture.h"
#include "PrintableText.h"
#include "QuendrixVersion.h"

TForm1* Form1 = nullptr;

namespace {

// The faces of the form description; each platform picks what it has for them.
constexpr platform::TFontSpec ButtonFont{"System", -13, true};
constexpr platform::TFontSpec LabelFont{"System", -11, false};
constexpr platform::TFontSpec ListFont{"Terminal", -16, true};
constexpr platform::TFontSpec BoxFont{"MS Sans Serif", -11, false};

constexpr TColor ListColor = ColorOf(241, 186, 20);
constexpr TColor BoxColor = ColorOf(155, 0, 0);

platform::TSpeedButton* MakeButton(TForm1* form, const char* name, int top, const char* caption,
                                   void (TForm1::*click)(platform::TObject*))
{
    auto* button = new platform::TSpeedButton(form);
    button->SetName(name);
    button->SetBounds(286, top, 196, 33);
    button->SetCaption(caption);
    button->SetFont(ButtonFont);
    button->SetFontColor(clWhite);
    button->OnClick = [form, click](platform::TObject* sender) { (form->*click)(sender); };
    return button;
}

platform::TLabel* MakeLabel(TForm1* form, const char* name, int left, int top, const char* caption)
{
    auto* label = new platform::TLabel(form);
    label->SetName(name);
    label->SetBounds(left, top, 0, 0);
    label->SetFont(LabelFont);
    label->SetFontColor(clWhite);
    label->SetCaption(caption);
    return label;
}

using MouseDownHandler = void (TForm1::*)(platform::TObject*, platform::TMouseButton, platform::TShiftState, int, int);

THyperCheckBox* MakeModeBox(TForm1* form, const char* name, int top, const char* caption, int tabOrder,
                            MouseDownHandler down)
{
    auto* box = new THyperCheckBox(form);
    box->SetName(name);
    box->SetBounds(272, top, 217, 25);
    box->SetCaption(caption);
    box->SetColor(BoxColor);
    box->SetFont(BoxFont);
    box->SetColorLeave(clWhite);
    box->SetColorEnter(clYellow);
    box->TabOrder = tabOrder;
    box->OnMouseDown = [form, down](platform::TObject* s, platform::TMouseButton b, platform::TShiftState m, int x,
                                    int y) { (form->*down)(s, b, m, x, y); };
    return box;
}

// Where Windows would let an administrator in, offers to start Quendrix
// again as one and closes once it has started; elsewhere a second box says
// what would let this user change the folder.
void OfferAdministrator(TForm1* form, int failureCode)
{
    const std::string game = form->Session.GameFolder();
    if (!Elevation::OffersFor(failureCode, CarFolder(game))) {
        const std::string advice = Elevation::AdviceFor(failureCode, CarFolder(game),
                                                        PrintableText(ShownCarFolder(game)), Elevation::Reader::Window);
        if (!advice.empty()) platform::ShowErrorBox(advice);
        return;
    }
    if (!platform::AskQuestion(Elevation::Question(PrintableText(ShownCarFolder(game))))) return;
    const Elevation::Result started = Elevation::StartAgainAsAdministrator(game);
    if (started.outcome == Elevation::Outcome::Started) form->Close();
    if (started.outcome == Elevation::Outcome::Failed) platform::ShowErrorBox(started.failure);
}

void OfferingAdministrator(TForm1* form, const std::function<void()>& work)
{
    CarFailure failure;
    try {
        work();
        return;
    } catch (const CarDataError& error) {
        // Every other failure goes to the guard, as before.
        if (!IsRefusedChange(error.Code())) throw;
        failure = error.Failure();
    }
    // Outside the catch, as the guard shows its boxes.
    platform::ShowErrorBox(failure.text);
    OfferAdministrator(form, failure.code);
}

// "all 34 cars", "the 1 car": the cars a question about every car names.
std::string CarsCounted(std::size_t count, const std::string& before)
{
    if (count == 1) return "the 1 " + before + "car";
    return before.empty() ? "all " + std::to_string(count) + " cars"
                          : "the " + std::to_string(count) + " " + before + "cars";
}

std::string CarLine(const std::string& car, const std::string& failure)
{
    return "\n" + PrintableText(car) + ": " + ShownErrorText(PrintableText(failure));
}

// One box for all the cars that failed, not one per car. stoppedAt: the car
// the scan stopped at, so the box can say how many cars it left out.
void ShowBatchFailures(TForm1* form, const std::vector<std::string>& cars, const std::vector<CarFailure>& failures,
                       const char* undone, const char* done, const std::string& stoppedAt = {})
{
    if (failures.size() != cars.size()) return;
    std::string text;
    int refused = 0;
    std::size_t failed = 0;
    for (std::size_t i = 0; i < cars.size() && i < failures.size(); ++i) {
        if (!failures[i].Failed()) continue;
        ++failed;
        text += CarLine(cars[i], failures[i].text);
        if (refused == 0 && IsRefusedChange(failures[i].code)) refused = failures[i].code;
    }
    const std::string stop = stoppedAt.empty() ? "" : CarLine(stoppedAt, form->Session.ScanStopText());
    if (failed == 0 && stop.empty()) return;
    std::string head = std::to_string(failed) + " of " + std::to_string(cars.size()) +
                       (cars.size() == 1 ? " car " : " cars ") + undone + ":";
    if (failed == 0) {
        head = CarsCounted(cars.size(), "") + " of the list " + (cars.size() == 1 ? "was" : "were") +
               " " + done + ", but not every car:";
        head[0] = static_cast<char>(head[0] - 'a' + 'A');
    }
    platform::ShowErrorBox(head + text + stop);
    if (refused != 0) OfferAdministrator(form, refused);
}

// "Porsche (Wine prefix ~/.wine)": the place tells the games of two
// launchers apart.
std::vector<platform::TOpenDialog::Place> FoundGames(const GameSearchResult& found)
{
    std::vector<platform::TOpenDialog::Place> games;
    for (std::size_t i = 0; i < found.games.size(); ++i) {
        const std::string& folder = found.games[i];
        const std::string place = i < found.places.size() ? found.places[i] : std::string();
        std::string name = PrintableText(folder.substr(folder.find_last_of("/\\") + 1));
        name += " (" + (place.empty() ? PrintableText(folder) : PrintableText(place)) + ")";
        games.push_back({folder, std::move(name)});
    }
    return games;
}

// However a handler ends, the car list learns that its tips may have changed.
class TipsFollow {
public:
    explicit TipsFollow(THyperListBox* list) : list_(list) {}
    ~TipsFollow() { list_->RowTipsChanged(); }
    TipsFollow(const TipsFollow&) = delete;
    TipsFollow& operator=(const TipsFollow&) = delete;

private:
    THyperListBox* const list_;
};

constexpr const char* NoModeForEveryCar = "No car is selected and no mode is ticked: tick a mode to change every car";
constexpr const char* NoCarToRestore = "No car is selected and no car is changed: there is nothing to restore";

void UpdateEveryCar(TForm1* form, PatchMode mode)
{
    const CarMode* entry = CarModeOf(mode);
    if (!entry) throw CarDataError(NoModeForEveryCar);
    std::vector<std::string> cars;
    for (int slot = 1; slot <= form->Session.CarCount; ++slot) cars.push_back(form->Session.CarFiles[slot]);
    if (!platform::AskQuestion("No car is selected. Change " + CarsCounted(cars.size(), "") + " to " +
                               ShortCaption(*entry) + "?"))
        return;
    std::vector<CarFailure> failures;
    OfferingAdministrator(form, [&] { failures = form->Session.Update(cars, mode); });
    // The list's cars are every car only where the scan ran to its end.
    ShowBatchFailures(form, cars, failures, "could not be changed", "changed", form->Session.FailedCarFile());
}

void RestoreEveryCar(TForm1* form)
{
    std::vector<std::string> cars;
    for (GameCars::ChangedCar& car : form->Session.ChangedCars()) cars.push_back(std::move(car.file));
    if (cars.empty()) throw CarDataError(NoCarToRestore);
    if (!platform::AskQuestion("No car is selected. Restore " + CarsCounted(cars.size(), "changed ") + "?")) return;
    std::vector<CarFailure> failures;
    OfferingAdministrator(form, [&] { failures = form->Session.Restore(cars); });
    ShowBatchFailures(form, cars, failures, "could not be restored", "restored");
}

}  // namespace

// The controls in the order they are created: later ones lie over earlier.
TForm1::TForm1()
{
    platform::SetMessageRule([](const std::string& message) { return ShownErrorText(PrintableLines(message)); });
    SetClientSize(502, 307);

    Image1 = new platform::TImage(this);
    Image1->SetName("Image1");
    Image1->SetBounds(0, 0, 502, 307);
    platform::RunGuarded([this] { Image1->SetPicture(platform::DecodeJpeg(BackgroundJpeg, BackgroundJpegSize)); });

    ExitB = MakeButton(this, "ExitB", 224, "EXIT", &TForm1::ExitBClick);
    Update = MakeButton(this, "Update", 152, "UPDATE THIS CAR", &TForm1::UpdateClick);
    Restore = MakeButton(this, "Restore", 188, "RESTORE ORIG. SETTINGS", &TForm1::RestoreClick);
    Label1 = MakeLabel(this, "Label1", 13, 3, "Quendrix");
    Label2 = MakeLabel(this, "Label2", 38, 287, "Quendrix " QUENDRIX_VERSION " - opponent car tuning for NFS: Porsche Unleashed");

    List1 = new THyperListBox(this);
    List1->SetName("List1");
    List1->SetAccessibleName("Opponent cars");
    List1->SetBounds(32, 56, 177, 193);
    List1->SetColor(ListColor);
    List1->SetFont(ListFont);
    List1->SetColorLeave(clGray);
    List1->SetColorEnter(clBlack);
    List1->TabOrder = 0;
    List1->OnRowTip = [this](int row) { return List1RowTip(row); };

    LowSpeed = MakeModeBox(this, "LowSpeed", 48, CarModeOf(PatchMode::LowSpeed)->caption, 1, &TForm1::LowSpeedMouseDown);
    MedSpeed = MakeModeBox(this, "MedSpeed", 72, CarModeOf(PatchMode::MediumSpeed)->caption, 2, &TForm1::MedSpeedMouseDown);
    Sabotage = MakeModeBox(this, "Sabotage", 96, CarModeOf(PatchMode::EngineSabotage)->caption, 3, &TForm1::SabotageMouseDown);

    OpenDialog1 = new platform::TOpenDialog(this);
    OpenDialog1->Title = "Select the directory where NFS Porsche is located";
    OpenDialog1->Filter = "Porsche.exe|porsche.exe";
    OpenDialog1->FilterIndex = 1;
    // The games the search finds, one pick away, as a prefix's folders are hidden.
    OpenDialog1->PlacesLabel = "Games found:";
    OpenDialog1->FindPlaces = [](const std::atomic<bool>& cancel) { return FoundGames(FindGames(&cancel)); };

    // As the eye reads the window: the list, the modes and the buttons from
    // the top, then the labels. Set before the tab order, which places the
    // Windows stand-ins by it.
    SetReadingOrder({List1, LowSpeed, MedSpeed, Sabotage, Update, Restore, ExitB, Label1, Label2});
    ApplyTabOrder();
    OnCreate = [this](platform::TObject* sender) { FormCreate(sender); };
    List1->SetFocus();
}

std::optional<std::string> TForm1::StartGame;

void TForm1::FormCreate(platform::TObject*)
{
    if (StartGame) {
        std::string game;
        if (const int code = ResolveGame(*StartGame, game); code != 0) {
            platform::ShowErrorBox("\"" + PrintableText(*StartGame) + "\" " + UnresolvedGameText(code));
            return;
        }
        // As the dialog would have answered, so that every later step finds
        // the game folder the same way.
        OpenDialog1->FileName = GameExecutablePath(game);
    } else if (!OpenDialog1->Execute()) {
        return;
    }
    OfferingAdministrator(this, [this] { Session.Scan(GameFolder(OpenDialog1->FileName), List1); });
}

void TForm1::LowSpeedMouseDown(platform::TObject*, platform::TMouseButton, platform::TShiftState, int, int)
{
    MedSpeed->SetChecked(false);
    Sabotage->SetChecked(false);
}

void TForm1::MedSpeedMouseDown(platform::TObject*, platform::TMouseButton, platform::TShiftState, int, int)
{
    LowSpeed->SetChecked(false);
    Sabotage->SetChecked(false);
}

void TForm1::SabotageMouseDown(platform::TObject*, platform::TMouseButton, platform::TShiftState, int, int)
{
    LowSpeed->SetChecked(false);
    MedSpeed->SetChecked(false);
}

void TForm1::ExitBClick(platform::TObject*)
{
    Close();
}

void TForm1::UpdateClick(platform::TObject*)
{
    const TipsFollow follow(List1);
    const PatchMode mode = PatchModeFromTicks(LowSpeed->Checked(), MedSpeed->Checked(), Sabotage->Checked());
    if (List1->ItemIndex() < 0 && Session.CarCount > 0) {
        UpdateEveryCar(this, mode);
        return;
    }
    OfferingAdministrator(this, [this, mode] { Session.Update(List1->ItemIndex(), mode); });
}

void TForm1::RestoreClick(platform::TObject*)
{
    const TipsFollow follow(List1);
    if (List1->ItemIndex() < 0 && Session.CarCount > 0) {
        RestoreEveryCar(this);
        return;
    }
    OfferingAdministrator(this, [this] { Session.Restore(List1->ItemIndex()); });
}

std::string TForm1::List1RowTip(int Row)
{
    // Read when asked for, so the scan and the start-up cost nothing more.
    return Session.TipOfRow(Row);
}
