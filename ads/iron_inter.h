#pragma once

// Interstitial requests of the table and the lobby. For now each request is counted and
// logged and nothing is shown; the pacing against the stored "Adcount" and the real ad
// network come with the adverts work, behind this same call.
class IronInter {
public:
    // One interstitial request.
    static void ShowInst();
    // Requests made since the process started.
    static int requests() { return requests_; }

private:
    static inline int requests_ = 0;
};
