// scene_check: reads screenshots of the running pipewalk (PNG, 800 × 600
// client area) and compares them with the pictures that the program loads.
//
//   scene_check level SHOT.png IMGDIR      checks the black panel and the eight
//                                          rows of pipes; prints each row's hole column
//   scene_check figure IMGDIR SHOT.png...  prints "X Y FRAME DIR" (the figure's
//                                          reference point) or "none", one line a shot
//   scene_check rest-y IMGDIR X            prints the reference row at which the figure
//                                          comes to rest on the top row at column X
//
// Exit status: 0 when the check passes, 1 when it fails (reason on stderr), 2 on bad usage.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "e2e/check_support.h"

namespace {

using e2e::Fail;
using e2e::Load;
using e2e::Picture;

constexpr int kCellW = 50, kCellH = 60;  // pitch of the pipe grid
constexpr int kLevelX = 200, kFirstRowY = 50;
constexpr int kFloorY = 550;
constexpr int kColumns = 12, kRows = 8;
constexpr int kFigureW = 25, kFigureH = 21;
constexpr int kTolerance = 16;  // per channel; both sides decode the same files

bool Near(std::uint32_t a, std::uint32_t b) {
    return e2e::Near(a, b, kTolerance);
}

// ---- the figure -------------------------------------------------------------

struct Figure {
    int x = 0, y = 0;  // reference point, window pixels
    int frame = 0;
    int dir = 1;
    double score = 0.0;
};

struct Template {
    struct Pixel {
        int dx, dy;
        std::uint32_t argb;
    };
    std::vector<Pixel> pixels;  // the cell's solid pixels
};

std::vector<Template> FigureCells(const std::string& imgDir) {
    const Picture walk = Load(imgDir + "/walk.png");
    const int across = walk.pixels.width / kFigureW;
    std::vector<Template> cells;
    for (int cell = 0; cell < 3; ++cell) {
        const int cx = (cell % across) * kFigureW, cy = (cell / across) * kFigureH;
        Template t;
        for (int dy = 0; dy < kFigureH; ++dy) {
            for (int dx = 0; dx < kFigureW; ++dx) {
                if (walk.Solid(cx + dx, cy + dy))
                    t.pixels.push_back({dx, dy, walk.pixels.At(cx + dx, cy + dy)});
            }
        }
        if (t.pixels.empty()) Fail("walk.png: cell " + std::to_string(cell) + " is empty");
        cells.push_back(std::move(t));
    }
    return cells;
}

// Best placement of any cell, plain or mirrored, whose visible solid pixels
// appear in the shot. The figure may stick out above the window while it falls.
std::optional<Figure> FindFigure(const pf::Surface& shot, const std::vector<Template>& cells) {
    std::optional<Figure> best;
    for (int frame = 0; frame < static_cast<int>(cells.size()); ++frame) {
        const Template& cell = cells[frame];
        const int minVisible = static_cast<int>(cell.pixels.size() * 2 / 5);
        for (int dir : {1, -1}) {
            for (int top = -kFigureH + 1; top < shot.height; ++top) {
                for (int left = kLevelX; left + kFigureW <= shot.width; ++left) {
                    auto at = [&](const Template::Pixel& p, int& x, int& y) {
                        x = left + (dir == 1 ? p.dx : kFigureW - 1 - p.dx);
                        y = top + p.dy;
                        return y >= 0 && y < shot.height;
                    };
                    // Quick rejection on a spread sample before the full comparison.
                    int sampled = 0, sampleMisses = 0;
                    const std::size_t stride = cell.pixels.size() / 16 + 1;
                    for (std::size_t k = 0; k < cell.pixels.size(); k += stride) {
                        int x = 0, y = 0;
                        if (!at(cell.pixels[k], x, y)) continue;
                        ++sampled;
                        if (!Near(shot.At(x, y), cell.pixels[k].argb) && ++sampleMisses > 4) break;
                    }
                    if (sampleMisses > 4 || sampleMisses * 2 > sampled) continue;
                    int visible = 0, misses = 0;
                    for (const Template::Pixel& p : cell.pixels) {
                        int x = 0, y = 0;
                        if (!at(p, x, y)) continue;
                        ++visible;
                        if (!Near(shot.At(x, y), p.argb) &&
                            ++misses * 10 > static_cast<int>(cell.pixels.size())) {
                            break;
                        }
                    }
                    if (visible < minVisible || misses * 10 > visible) continue;
                    const double score = 1.0 - static_cast<double>(misses) / visible;
                    if (!best || score > best->score) {
                        // Handle (12, 10); mirrored, the cell reaches one column further left.
                        best = Figure{left + (dir == 1 ? 12 : 13), top + 10, frame, dir, score};
                    }
                }
            }
        }
    }
    return best;
}

pf::Surface LoadShot(const std::string& path) {
    return e2e::LoadShot(path, 800, 600);
}

int FigureCommand(const std::string& imgDir, const std::vector<std::string>& shots) {
    const std::vector<Template> cells = FigureCells(imgDir);
    for (const std::string& path : shots) {
        const std::optional<Figure> found = FindFigure(LoadShot(path), cells);
        if (found)
            std::printf("%d %d %d %d\n", found->x, found->y, found->frame, found->dir);
        else
            std::printf("none\n");
        std::fflush(stdout);
    }
    return 0;
}

// ---- the level --------------------------------------------------------------

enum Cell : int { kHole = 0, kPipe = 1, kLeftExit = 2, kRightExit = 3 };

std::vector<int> RowFor(int hole) {
    std::vector<int> row(kColumns, kPipe);
    row[0] = kRightExit;
    row[kColumns - 1] = kLeftExit;
    row[hole] = kHole;
    row[hole - 1] = kLeftExit;
    row[hole + 1] = kRightExit;
    return row;
}

int LevelCommand(const std::string& shotPath, const std::string& imgDir) {
    const pf::Surface shot = LoadShot(shotPath);
    const Picture back = Load(imgDir + "/back.jpg");
    const Picture pieces[4] = {Picture{}, Load(imgDir + "/map/rohr.png"),
                               Load(imgDir + "/map/linker_ausgang.png"),
                               Load(imgDir + "/map/rechter_ausgang.png")};
    const std::optional<Figure> figure = FindFigure(shot, FigureCells(imgDir));
    auto underFigure = [&](int x, int y) {
        return figure && x >= figure->x - 13 && x <= figure->x + 12 && y >= figure->y - 10 &&
               y <= figure->y + 10;
    };
    auto background = [&](int x, int y) {
        return x < back.pixels.width && y < back.pixels.height ? back.pixels.At(x, y)
                                                               : pf::Argb(255, 0, 0, 0);
    };

    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < kLevelX; ++x) {
            if (pf::RgbOf(shot.At(x, y)) != 0) {
                Fail("the left panel is not black at (" + std::to_string(x) + ", " +
                     std::to_string(y) + ")");
            }
        }
    }

    int holeAbove = -1;
    bool ok = true;
    for (int i = 0; i < kRows; ++i) {
        const int y0 = kFirstRowY + kCellH * i;
        const int h = std::min(kCellH, kFloorY - y0);
        // A cell is open when nothing but the background shows in it.
        std::vector<int> open;
        std::string layout;
        std::vector<double> shown[4];
        for (int j = 0; j < kColumns; ++j) {
            const int x0 = kLevelX + kCellW * j;
            int differing = 0, counted = 0;
            for (int y = y0; y < y0 + h; ++y) {
                for (int x = x0; x < x0 + kCellW; ++x) {
                    if (underFigure(x, y)) continue;
                    ++counted;
                    if (!Near(shot.At(x, y), background(x, y))) ++differing;
                }
            }
            if (counted > 0 && differing * 100 <= counted) open.push_back(j);
            layout += differing * 100 <= counted ? 'o' : '#';
            // How much of each piece's solid pixels shows unchanged in this cell.
            for (int v = kPipe; v <= kRightExit; ++v) {
                const Picture& piece = pieces[v];
                int solid = 0, same = 0;
                for (int py = 0; py < std::min(h, piece.pixels.height); ++py) {
                    for (int px = 0; px < std::min(kCellW, piece.pixels.width); ++px) {
                        if (!piece.Solid(px, py) || underFigure(x0 + px, y0 + py)) continue;
                        ++solid;
                        if (Near(shot.At(x0 + px, y0 + py), piece.pixels.At(px, py))) ++same;
                    }
                }
                shown[v].push_back(solid == 0 ? 1.0 : static_cast<double>(same) / solid);
            }
        }
        std::printf("row %d: %s", i, layout.c_str());
        if (open.size() != 1) {
            std::printf("  <- expected exactly one open cell, found %zu\n", open.size());
            ok = false;
            holeAbove = -1;
            continue;
        }
        const int hole = open[0];
        std::printf("  hole %d", hole);
        if (hole < 2 || hole > 8) {
            std::printf("  <- hole outside columns 2 to 8");
            ok = false;
        }
        if (hole == holeAbove) {
            std::printf("  <- same column as the hole of the row above");
            ok = false;
        }
        if (hole >= 1 && hole + 1 < kColumns) {
            const std::vector<int> expected = RowFor(hole);
            for (int j = 0; j < kColumns; ++j) {
                if (expected[j] == kHole) continue;
                if (shown[expected[j]][j] < 0.9) {
                    std::printf("  <- column %d does not show its piece (%.0f%%)", j,
                                100.0 * shown[expected[j]][j]);
                    ok = false;
                }
            }
        }
        std::printf("\n");
        holeAbove = hole;
    }
    if (!ok) Fail("the level in " + shotPath + " is not as expected");
    return 0;
}

// The figure starts above the top row and falls onto it: its bottom row comes
// to rest on the topmost solid pixel of the top row's piece at column x.
int RestYCommand(const std::string& imgDir, int x) {
    const int j = (x - kLevelX) / kCellW;
    if (x < kLevelX || j >= kColumns) Fail("column outside the level");
    // Columns 0 and 11 always hold the exits; others depend on the level.
    const char* file = j == 0    ? "/map/rechter_ausgang.png"
                       : j == 11 ? "/map/linker_ausgang.png"
                                 : nullptr;
    if (file == nullptr) Fail("the piece at that column depends on the level");
    const Picture piece = Load(imgDir + file);
    const int px = x - kLevelX - kCellW * j;
    for (int py = 0; py < std::min(piece.pixels.height, kCellH); ++py) {
        if (px < piece.pixels.width && piece.Solid(px, py)) {
            std::printf("%d\n", kFirstRowY + py - 10);
            return 0;
        }
    }
    Fail("the top row's piece has no solid pixel at that column");
}

int Usage() {
    std::fprintf(stderr,
                 "usage: scene_check level SHOT.png IMGDIR | figure IMGDIR SHOT.png... |\n"
                 "       rest-y IMGDIR X\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    if (command == "level" && argc == 4) return LevelCommand(argv[2], argv[3]);
    if (command == "figure" && argc >= 4)
        return FigureCommand(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    if (command == "rest-y" && argc == 4) return RestYCommand(argv[2], std::atoi(argv[3]));
    return Usage();
}
