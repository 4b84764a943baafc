// Settings of the build: values the game is compiled with rather than read from its files.
#pragma once

namespace zv::build {

// Key string handed to the kit for packed media archives (six lower-case letters).
constexpr char ArchiveKey[] = "zvkaih";
// The support program in the working folder that installs updates, and what its process is called.
constexpr char SupportProgram[] = "ゼルヴァ改_支援";
inline const char* const SupportProgramUtf8 = reinterpret_cast<const char*>(u8"ゼルヴァ改_支援");
// The three key bytes of the line scrambler shared by sealed ship, sea and scene files.
constexpr unsigned char ScrambleKey[3] = {0x5A, 0x93, 0x27};
// The maker mark: sealed ship files open in full only for a caller that presents it (six characters).
constexpr char MakerMark[] = "ZvMark";

}  // namespace zv::build
