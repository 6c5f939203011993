/*
 * Builds each synthetic asset once per process in function statics and writes the bytes into the
 * fixture's folder on every construction; Write swaps one file for another picture.
 */
#include "tests/support/ballshoot_fixture.h"

#include "assets/picture_writer.h"
#include "tests/support/sounds.h"

namespace testing_support {

namespace {

using C = BallshootColours;

// Eight cells per row of 384: cell 9 fills x 48 to 95 and y 64 to 127.
pf::Surface Player() {
    pf::Surface s(384, 128);
    for (int cell = 0; cell < 16; ++cell)
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 48; ++x)
                s.At(cell % 8 * 48 + x, cell / 8 * 64 + y) = C::PlayerCell(cell);
    return s;
}

}  // namespace

BallshootFixture::BallshootFixture() {
    // Encoded at quality 95 on the first construction only; later fixtures write the same bytes.
    static const assets::Bytes title = assets::EncodeJpeg(pf::Surface(640, 480, C::kTitle), 95);
    static const assets::Bytes background =
        assets::EncodeJpeg(pf::Surface(640, 480, C::kBackground), 95);
    static const assets::Bytes shot = assets::EncodePng(pf::Surface(4, 16, C::kShot));
    static const assets::Bytes ball = assets::EncodePng(pf::Surface(48, 48, C::kBall));
    static const assets::Bytes player = assets::EncodePng(Player());
    static const assets::Bytes tone = ToneOgg(kSoundFrames, 1, 22050, 220.0);
    assets::WriteFile(dir.Path("t.jpg"), title);
    assets::WriteFile(dir.Path("bg.jpg"), background);
    assets::WriteFile(dir.Path("sh.png"), shot);
    assets::WriteFile(dir.Path("as.png"), ball);
    assets::WriteFile(dir.Path("pl.png"), player);
    // One tone serves all three sounds.
    for (const char* name : {"ex.ogg", "sh.ogg", "bgm.ogg"})
        assets::WriteFile(dir.Path(name), tone);
}

void BallshootFixture::Write(const std::string& name, const pf::Surface& picture) {
    // Only a name longer than four characters ending in .jpg is JPEG; any other name, .jpg alone
    // included, is written as PNG.
    bool jpeg = name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0;
    assets::WriteFile(dir.Path(name),
                      jpeg ? assets::EncodeJpeg(picture, 95) : assets::EncodePng(picture));
}

}  // namespace testing_support
