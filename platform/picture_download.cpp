#include "platform/picture_download.h"

#include "platform/http.h"
#include "platform/log.h"

namespace engine {

namespace {
PictureDecoder& decoderSlot() {
    static PictureDecoder d;
    return d;
}
} // namespace

void setPictureDecoder(PictureDecoder decoder) { decoderSlot() = std::move(decoder); }

std::shared_ptr<PixelImage> decodePicture(const std::string& bytes) {
    if (bytes.empty() || !decoderSlot()) return nullptr;
    return decoderSlot()(bytes);
}

void downloadPicture(const std::string& url, std::function<void(const Picture&)> done,
                     std::weak_ptr<const void> owner) {
    HttpRequestOptions options;
    options.maxBodyBytes = kMaxPictureBytes;
    Http::instance().get(
        url, options,
        [done = std::move(done)](const HttpResult& r) {
            Picture p;
            if (r.ok) p.pixels = decodePicture(r.body);
            if (r.ok && !p.pixels) Log::write("Picture download could not be decoded");
            if (done) done(p);
        },
        std::move(owner));
}

} // namespace engine
