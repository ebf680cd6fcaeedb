#pragma once
// Grid maps and scenarios in the text format of the public pathfinding benchmarks:
//   type octile / height H / width W / map / H rows of W characters
// ('.' and 'G' passable), and scenario files of lines
//   bucket map width height startX startY goalX goalY optimal
// after a "version" line. Cell (x, y) is column x of row y (row 0 first in the file).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <queue>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "map/MapPosKey.h"
#include "map/WalkableTable.h"

namespace BX::Map::Bench {

struct GridMap {
    int width = 0;
    int height = 0;
    std::vector<std::string> rows;

    bool Passable(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return false;
        const char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
        return c == '.' || c == 'G';
    }
    std::shared_ptr<WalkableTable> ToWalkableTable() const {
        auto table = std::make_shared<WalkableTable>();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (Passable(x, y)) (*table)[MapPosKey(x, y)] = 1;
        return table;
    }
};

struct GridScenario {
    int bucket = 0;
    std::string map;
    int width = 0, height = 0;
    int startX = 0, startY = 0, goalX = 0, goalY = 0;
    double optimal = 0;
};

inline std::optional<GridMap> ParseGridMap(std::istream& in) {
    GridMap m;
    std::string word;
    bool sawMap = false;
    while (!sawMap && in >> word) {
        if (word == "type") {
            in >> word;
            if (word != "octile") return std::nullopt;
        } else if (word == "height") {
            in >> m.height;
        } else if (word == "width") {
            in >> m.width;
        } else if (word == "map") {
            sawMap = true;
        } else {
            return std::nullopt;
        }
    }
    if (!sawMap || m.width <= 0 || m.height <= 0) return std::nullopt;
    std::string line;
    std::getline(in, line);  // rest of the "map" line
    while (static_cast<int>(m.rows.size()) < m.height && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (static_cast<int>(line.size()) != m.width) return std::nullopt;
        m.rows.push_back(line);
    }
    if (static_cast<int>(m.rows.size()) != m.height) return std::nullopt;
    return m;
}

inline std::optional<GridMap> LoadGridMap(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    return ParseGridMap(in);
}

inline std::vector<GridScenario> ParseScenarios(std::istream& in) {
    std::vector<GridScenario> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("version", 0) == 0 || line.empty()) continue;
        std::istringstream ls(line);
        GridScenario s;
        if (ls >> s.bucket >> s.map >> s.width >> s.height >> s.startX >> s.startY >> s.goalX >> s.goalY >> s.optimal)
            out.push_back(s);
    }
    return out;
}

inline std::vector<GridScenario> LoadScenarios(const std::string& path) {
    std::ifstream in(path);
    return in ? ParseScenarios(in) : std::vector<GridScenario>{};
}

inline void WriteGridMap(const GridMap& m, const std::string& path) {
    std::ofstream out(path);
    out << "type octile\nheight " << m.height << "\nwidth " << m.width << "\nmap\n";
    for (const std::string& row : m.rows) out << row << "\n";
}

inline void WriteScenarios(const std::vector<GridScenario>& scenarios, const std::string& path) {
    std::ofstream out(path);
    out << "version 1\n";
    char buf[64];
    for (const GridScenario& s : scenarios) {
        std::snprintf(buf, sizeof buf, "%.8f", s.optimal);
        out << s.bucket << "\t" << s.map << "\t" << s.width << "\t" << s.height << "\t" << s.startX << "\t" << s.startY
            << "\t" << s.goalX << "\t" << s.goalY << "\t" << buf << "\n";
    }
}

// ---- generated maps ----

// Every cell the same character.
inline GridMap FilledMap(int width, int height, char c) {
    GridMap m;
    m.width = width;
    m.height = height;
    m.rows.assign(static_cast<size_t>(height), std::string(static_cast<size_t>(width), c));
    return m;
}

// Each cell a wall with `percent` % probability ('@' or 'T'; 'G' among the floor).
inline GridMap RandomMap(int size, int percent, uint32_t seed) {
    std::mt19937 rng(seed);
    GridMap m;
    m.width = m.height = size;
    for (int y = 0; y < size; ++y) {
        std::string row;
        for (int x = 0; x < size; ++x) {
            const bool wall = static_cast<int>(rng() % 100) < percent;
            row += wall ? (rng() % 2 ? '@' : 'T') : (rng() % 10 == 0 ? 'G' : '.');
        }
        m.rows.push_back(row);
    }
    return m;
}

// Square rooms of `room` cells with walls between them, each wall pierced by one door.
inline GridMap RoomsMap(int size, int room, uint32_t seed) {
    std::mt19937 rng(seed);
    GridMap m = FilledMap(size, size, '.');
    for (int w = room; w < size; w += room + 1) {
        for (int i = 0; i < size; ++i) {
            m.rows[static_cast<size_t>(w)][static_cast<size_t>(i)] = '@';
            m.rows[static_cast<size_t>(i)][static_cast<size_t>(w)] = '@';
        }
    }
    for (int w = room; w < size; w += room + 1) {
        for (int start = 0; start < size; start += room + 1) {
            const int door = start + static_cast<int>(rng() % static_cast<uint32_t>(room));
            if (door >= size) continue;
            m.rows[static_cast<size_t>(w)][static_cast<size_t>(door)] = '.';
            m.rows[static_cast<size_t>(door)][static_cast<size_t>(w)] = '.';
        }
    }
    return m;
}

// A perfect maze (one way between any two cells) with corridors `corridor` cells wide
// and walls one cell thick, carved by a randomised depth-first walk.
inline GridMap MazeMap(int size, int corridor, uint32_t seed) {
    std::mt19937 rng(seed);
    GridMap m = FilledMap(size, size, '@');
    const int pitch = corridor + 1;
    const int rooms = (size - 1) / pitch;  // rooms per side
    auto carve = [&](int x0, int y0, int w, int h) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) m.rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = '.';
    };
    std::vector<char> seen(static_cast<size_t>(rooms) * rooms, 0);
    std::vector<int> stack{0};
    seen[0] = 1;
    carve(1, 1, corridor, corridor);
    while (!stack.empty()) {
        const int c = stack.back(), cx = c % rooms, cy = c / rooms;
        int options[4], n = 0;
        const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (int i = 0; i < 4; ++i) {
            const int nx = cx + steps[i][0], ny = cy + steps[i][1];
            if (nx >= 0 && ny >= 0 && nx < rooms && ny < rooms && !seen[static_cast<size_t>(ny * rooms + nx)])
                options[n++] = i;
        }
        if (n == 0) {
            stack.pop_back();
            continue;
        }
        const int i = options[rng() % static_cast<uint32_t>(n)];
        const int nx = cx + steps[i][0], ny = cy + steps[i][1];
        seen[static_cast<size_t>(ny * rooms + nx)] = 1;
        stack.push_back(ny * rooms + nx);
        carve(1 + nx * pitch, 1 + ny * pitch, corridor, corridor);
        // The wall between the two rooms.
        const int lx = std::min(cx, nx), ly = std::min(cy, ny);
        if (steps[i][0] != 0)
            carve(1 + lx * pitch + corridor, 1 + cy * pitch, 1, corridor);
        else
            carve(1 + cx * pitch, 1 + ly * pitch + corridor, corridor, 1);
    }
    return m;
}

// Floor everywhere.
inline GridMap OpenMap(int size) { return FilledMap(size, size, '.'); }

// Octile shortest-path lengths from a cell (1 straight, sqrt 2 diagonal, no corner
// cutting): the benchmarks' optimum. Negative for unreachable cells.
inline std::vector<double> OctileDistances(const GridMap& m, int sx, int sy) {
    std::vector<double> dist(static_cast<size_t>(m.width) * m.height, -1.0);
    using Item = std::pair<double, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    auto at = [&](int x, int y) -> double& { return dist[static_cast<size_t>(y) * m.width + x]; };
    at(sx, sy) = 0;
    open.push({0.0, sy * m.width + sx});
    const int steps[8][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    while (!open.empty()) {
        auto [d, idx] = open.top();
        open.pop();
        const int x = idx % m.width, y = idx / m.width;
        if (d > at(x, y)) continue;
        for (auto& s : steps) {
            const int nx = x + s[0], ny = y + s[1];
            if (!m.Passable(nx, ny)) continue;
            const bool diagonal = s[0] != 0 && s[1] != 0;
            if (diagonal && (!m.Passable(x + s[0], y) || !m.Passable(x, y + s[1]))) continue;
            const double nd = d + (diagonal ? std::sqrt(2.0) : 1.0);
            double& cur = at(nx, ny);
            if (cur < 0 || nd < cur - 1e-12) {
                cur = nd;
                open.push({nd, ny * m.width + nx});
            }
        }
    }
    return dist;
}

// Checks a path on the map: it starts and ends where asked, every step moves to one of
// the eight neighbours, every cell after the start is passable, and no diagonal cuts a
// corner. Gives its octile length, or nothing when it is not valid.
inline std::optional<double> ValidatedLength(const GridMap& m, const TilePath& path, int sx, int sy, int gx, int gy) {
    if (path.empty() || path.front() != MapVector2(static_cast<float>(sx), static_cast<float>(sy)) ||
        path.back() != MapVector2(static_cast<float>(gx), static_cast<float>(gy)))
        return std::nullopt;
    double length = 0;
    for (size_t i = 1; i < path.size(); ++i) {
        const int x0 = static_cast<int>(path[i - 1].x), y0 = static_cast<int>(path[i - 1].y);
        const int x1 = static_cast<int>(path[i].x), y1 = static_cast<int>(path[i].y);
        const int dx = x1 - x0, dy = y1 - y0;
        if ((dx == 0 && dy == 0) || std::abs(dx) > 1 || std::abs(dy) > 1) return std::nullopt;
        if (!m.Passable(x1, y1)) return std::nullopt;
        const bool diagonal = dx != 0 && dy != 0;
        if (diagonal && (!m.Passable(x0 + dx, y0) || !m.Passable(x0, y0 + dy))) return std::nullopt;
        length += diagonal ? std::sqrt(2.0) : 1.0;
    }
    return length;
}

}  // namespace BX::Map::Bench
