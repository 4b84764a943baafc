// Plain 3D value types the kit hands to the game: a vector and a column-major 4x4 matrix.
// They stay trivially copyable so that game records can hold them.
#pragma once

#include <cmath>

namespace kit {

struct Vec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }

// Column-major like OpenGL: m[column * 4 + row]; points are column vectors (world = M * local).
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

Mat4 Multiply(const Mat4& a, const Mat4& b);  // a * b
Vec3 TransformPoint(const Mat4& m, Vec3 p);
Vec3 TransformDirection(const Mat4& m, Vec3 d);
Mat4 Translation(Vec3 t);
Mat4 Scaling(Vec3 s);
// Rotation by angles about x, then y, then z (radians), the order the game turns its models in.
Mat4 RotationXYZ(Vec3 angles);
bool Invert(const Mat4& m, Mat4& out);

}  // namespace kit
