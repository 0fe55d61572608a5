#pragma once
// The file-open dialog: a title, a filter in the "Description|pattern" form,
// no initial folder (so it opens in the working directory), a file name that
// need not exist, one file at a time. The toolkit shows its own dialog; tests
// answer in the user's place.

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Events.h"

namespace platform {

class TForm;

// The owner form deletes it with itself.
class TOpenDialog : public TObject {
public:
    explicit TOpenDialog(TForm* owner = nullptr);

    std::string Title;        // UTF-8
    std::string Filter;       // "Porsche.exe|porsche.exe": description, then patterns split by ";"
    int FilterIndex = 1;
    std::string InitialDir;   // empty: the working directory
    // Folders to offer beside the dialog's own places, one pick away, for
    // where the file lies in a folder the dialog hides: each with the name
    // the dialog shows for it (what it is and where it lies). Called on
    // another thread while the dialog shows; cancel is raised once the
    // dialog no longer waits for the answer. The Qt dialog offers them in a
    // list of its own under PlacesLabel, as its side bar shows a folder by
    // its last name alone; the Windows dialog shows the system's own places
    // only.
    struct Place {
        std::string folder;
        std::string name;  // UTF-8
    };
    using PlacesFinder = std::function<std::vector<Place>(const std::atomic<bool>& cancel)>;
    PlacesFinder FindPlaces;
    std::string PlacesLabel;  // UTF-8, as "Games found:"
    // Once Execute has answered true: the full path, as the file services
    // spell it.
    std::string FileName;

    // Modal; true when the user confirmed a file.
    bool Execute();

    // Answers in the user's place: the chosen path, or nothing for a cancel.
    // Gives back the one replaced; an empty one puts the real dialog back.
    using Answerer = std::function<std::optional<std::string>(const TOpenDialog& dialog)>;
    static Answerer SetAnswerer(Answerer answerer);

private:
    // Per toolkit; sets FileName on a confirmed file.
    bool ExecuteSystemDialog();
};

}  // namespace platform
