// Settings of the build: values the game is compiled with rather than read from its files.
#pragma once

namespace zv::build {

// Key string handed to the kit for packed media archives (six lower-case letters).
constexpr char ArchiveKey[] = "zvkaih";
// The support program in the working folder that installs updates, and what its process is called.
constexpr char SupportProgram[] = "ゼルヴァ改_支援";
inline const char* const SupportProgramUtf8 = reinterpret_cast<const char*>(u8"ゼルヴァ改_支援");

}  // namespace zv::build
