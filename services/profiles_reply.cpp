#include "services/profiles_reply.h"

#include <nlohmann/json.hpp>

#include "services/net_text.h"

namespace profiles {
namespace {

// Walks the document once, keeping only what the table reads: no tree is built, so a large
// reply costs little more than reading it.
class Reader : public nlohmann::json_sax<nlohmann::json> {
public:
    std::vector<PlayerRecord> records;

    // Only a value the table reads is made into text; the rest is passed over.
    bool null() override { return scalar({}); }
    bool boolean(bool) override { return scalar({}); }
    bool number_integer(number_integer_t v) override {
        return pending_ == Pending::Field ? scalar(std::to_string(v)) : scalar({});
    }
    bool number_unsigned(number_unsigned_t v) override {
        return pending_ == Pending::Field ? scalar(std::to_string(v)) : scalar({});
    }
    // Uses the number as written, so 1.50 stays "1.50". An integer too large for 64 bits also
    // arrives here and keeps its digits.
    bool number_float(number_float_t, const string_t& text) override { return scalar(text); }
    // Copied, not moved: the reader keeps its buffer for the next token.
    bool string(string_t& v) override { return scalar(v); }
    bool binary(binary_t&) override { return scalar({}); }

    bool start_object(std::size_t) override {
        // Taken before anything else, so the note cannot leak to a value inside the container.
        const Pending p = take();
        if (p == Pending::Field) setField("");
        if (frames_.empty()) frames_.push_back(Frame::Root);
        else if (p == Pending::Envelope) {
            // A repeated "Profiles" replaces the earlier one, records included.
            records.clear();
            frames_.push_back(Frame::Envelope);
        } else if (frames_.back() == Frame::Players) {
            // Only an object directly inside the players array becomes a record. One nested deeper
            // has Record or Other on top of the stack and gets an Other frame, where keys are
            // ignored.
            records.emplace_back();
            frames_.push_back(Frame::Record);
        } else {
            // "player" given as an object counts as absent, and also drops what an earlier
            // "player" gave.
            if (p == Pending::Players) records.clear();
            frames_.push_back(Frame::Other);
        }
        return true;
    }
    bool end_object() override {
        frames_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
        const Pending p = take();
        if (p == Pending::Field) setField("");
        if (p == Pending::Envelope) records.clear();
        if (p == Pending::Players) {
            records.clear();
            frames_.push_back(Frame::Players);
        } else {
            frames_.push_back(Frame::Other);
        }
        return true;
    }
    bool end_array() override {
        frames_.pop_back();
        return true;
    }
    bool key(string_t& k) override {
        // An unknown key leaves this at None, so its value is passed over.
        pending_ = Pending::None;
        switch (frames_.back()) {
        case Frame::Root:
            if (k == "Profiles") pending_ = Pending::Envelope;
            break;
        case Frame::Envelope:
            if (k == "player") pending_ = Pending::Players;
            break;
        case Frame::Record:
            if (k == "id") field_ = &records.back().id;
            else if (k == "name") field_ = &records.back().name;
            else if (k == "avatarUrl") field_ = &records.back().avatarUrl;
            else break;
            pending_ = Pending::Field;
            break;
        default: break;
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        records.clear();
        return false;
    }

private:
    enum class Frame { Root, Envelope, Players, Record, Other };
    enum class Pending { None, Envelope, Players, Field };

    Pending take() {
        const Pending p = pending_;
        pending_ = Pending::None;
        return p;
    }
    void setField(std::string_view v) {
        // A repeated key overwrites: "id" given as 1 and then 2 ends as "2".
        if (field_) field_->assign(v);
        field_ = nullptr;
    }
    bool scalar(std::string_view v) {
        const Pending p = take();
        if (p == Pending::Field) setField(v);
        // "Profiles" or "player" of the wrong kind: as if absent (a later one may still count).
        else if (p == Pending::Envelope || p == Pending::Players) records.clear();
        return true;
    }

    std::vector<Frame> frames_;
    Pending pending_ = Pending::None;
    // Points into records.back(). It stays valid because no record is added between a key and the
    // start of its value.
    std::string* field_ = nullptr;
};

} // namespace

std::vector<PlayerRecord> parse(std::string_view body) {
    Reader reader;
    if (nlohmann::json::sax_parse(body.begin(), body.end(), &reader)) return std::move(reader.records);
    // A bad byte in one name costs that name its byte, not the reply its players.
    const std::string cleaned = net::withoutInvalidUtf8(body);
    if (cleaned.size() == body.size()) return {};
    Reader again;
    if (!nlohmann::json::sax_parse(cleaned.begin(), cleaned.end(), &again)) return {};
    return std::move(again.records);
}

} // namespace profiles
