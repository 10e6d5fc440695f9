#pragma once
// At the table: who the three opponents are, the table's picture and a random name label.
// City tables pose as games against people, so their seats get random pictures and names
// and the table freezes while the connection is lost.
#include <string>
#include <vector>

#include "platform/routine.h"
#include "platform/ui.h"

// An opponent's picture together with the name it carries.
struct NamedPicture {
    engine::Picture picture;
    std::string name;
};

// Every opponent picture with its name, in the order of assets/avatars/opponents.txt.
const std::vector<NamedPicture>& opponentRoster();
// Reads "<file>\t<name>" lines; blank lines and lines starting with # are skipped.
std::vector<NamedPicture> parseOpponentList(const std::string& text);

class Random_Change_Manager : public engine::ComponentOf<Random_Change_Manager> {
public:
    // Seat names of the current game (1 left, 2 top, 3 right); they outlive the table scene.
    static inline std::string player1, player2, player3;

    engine::Image* USer1 = nullptr;
    engine::Image* USer2 = nullptr;
    engine::Image* USer3 = nullptr;
    // Candidates per seat; by default the roster dealt out in turn, so two seats never share
    // a face or a name.
    std::vector<NamedPicture> U1_Sprite, U2_Sprite, U3_Sprite;
    engine::Text* U1_txt = nullptr;
    engine::Text* U2_txt = nullptr;
    engine::Text* U3_txt = nullptr;
    engine::Text* Team1 = nullptr;
    engine::Text* Team2 = nullptr;
    engine::Node* NetworkPenal = nullptr;
    // The table's own way out (its exit operation); without one the lobby is loaded directly.
    std::function<void()> exitTable;

    // The General table's three opponents, as its seats are laid out.
    static const NamedPicture& generalSeat(int seat);  // 1 .. 3

    Random_Change_Manager();

    void awake() override;
    // Set while a social table waits for its profiles: the team labels then name nobody yet.
    bool waitingForProfiles = false;
    void start() override;
    void update() override;

    // After each computer card: a probe at city tables (one at a time); its answer freezes or
    // resumes the table.
    void InternetChack();
    // The connection-lost panel's button.
    void btn();
    // The table is being left: no more probes, and answers still on their way are ignored, so a
    // late failure cannot freeze the way out.
    void stopGuard() { mGuardStopped = true; }

    // Name of a picture: its roster or General-seat name, else its file name without folder
    // and extension.
    static std::string pictureName(const engine::Picture& p);

    // While the connection-lost panel shows, the table asks again on its own: one probe at a
    // time, started at most this often.
    static constexpr double kRetrySeconds = 1.0;
    // An autoplayed run (nobody to tap Leave) ends with kOfflineStatus after this many failed
    // tries in a row; 0 leaves the table waiting for as long as it takes.
    static constexpr int kAutoplayGiveUpTries = 30;
    static constexpr int kOfflineStatus = 3;
    static inline int sGiveUpAfterTries = 0;

private:
    void retryProbe();
    void applyProbe(bool online);
    bool mGuardStopped = false;
    bool mProbeInFlight = false;  // the table's probe or the frozen table's retry
    double mLastRetry = -1e9;
    int mFailedTries = 0;
    engine::CapitalLabel team1Capitals_;
    void seat(int index, engine::Image* image, const std::vector<NamedPicture>& candidates, engine::Text* label,
              std::string& name);
};

// The table's picture (its felt), chosen by the table index.
class Change_Img : public engine::ComponentOf<Change_Img> {
public:
    std::vector<engine::Picture> images;  // by table index 0 .. 6; each table's own felt
    engine::Image* randomImage = nullptr;

    Change_Img();
    void awake() override;
};

// A label showing one name drawn from a list (the table's dealer). The last entry is never drawn.
class Text_Manager : public engine::ComponentOf<Text_Manager> {
public:
    static const std::vector<std::string>& dealerNames();
    std::vector<std::string> names = dealerNames();
    engine::Text* Name = nullptr;

    void start() override;
};
