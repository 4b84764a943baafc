// Small Metasequoia documents for the model tests, written the way the modeller writes them
// (CR LF, tabs, faces clockwise as seen from outside).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "kit/math3d.h"

namespace zvtest {

inline std::string MqoDoc(std::string_view body, std::string_view version = "1.0") {
    return "Metasequoia Document\r\nFormat Text Ver " + std::string(version) + "\r\n\r\n" + std::string(body) +
           "Eof\r\n";
}

inline std::string Num(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.4f", v);
    return buffer;
}

// A cube of side 2 * half around `centre` as one object; `attributes` are extra object lines.
inline std::string CubeObject(std::string_view name, kit::Vec3 centre, float half = 5.0f,
                              std::string_view attributes = "", int material = -1) {
    const float s[8][3] = {{-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1},
                           {-1, 1, 1},  {1, 1, 1},  {1, -1, 1},  {-1, -1, 1}};
    std::string out = "Object \"" + std::string(name) + "\" {\r\n" + std::string(attributes) + "\tvertex 8 {\r\n";
    for (const auto& v : s) {
        out += "\t\t" + Num(centre.x + v[0] * half) + " " + Num(centre.y + v[1] * half) + " " +
               Num(centre.z + v[2] * half) + "\r\n";
    }
    // -z, +z, +y, -y, +x, -x
    const char* faces[6] = {"0 1 2 3", "5 4 7 6", "4 5 1 0", "3 2 6 7", "1 5 6 2", "4 0 3 7"};
    out += "\t}\r\n\tface 6 {\r\n";
    for (const char* f : faces) {
        out += std::string("\t\t4 V(") + f + ")";
        if (material >= 0) out += " M(" + std::to_string(material) + ")";
        out += " UV(0 0 1 0 1 1 0 1)\r\n";
    }
    out += "\t}\r\n}\r\n";
    return out;
}

// An object holding a single vertex at `p` and no faces: a named point (its pivot is `p`).
inline std::string PointObject(std::string_view name, kit::Vec3 p, std::string_view attributes = "") {
    return "Object \"" + std::string(name) + "\" {\r\n" + std::string(attributes) + "\tvertex 1 {\r\n\t\t" +
           Num(p.x) + " " + Num(p.y) + " " + Num(p.z) + "\r\n\t}\r\n}\r\n";
}

}  // namespace zvtest
