// The battle camera: mouse look, the free and walking cameras, the ship camera, the view and
// the sound listener. The shell camera's following step lives here too; gunnery starts it.
#pragma once

namespace zv {

struct Game;

// Once per frame. With the pause menu open only the shell-camera and listener part runs.
void UpdateCamera(Game& g, int cameraMode);
// Mouse look: reads the mouse, puts it back at the screen centre, turns the view.
void MouseLook(Game& g);
// Sets lookAt from eye, yaw and pitch, the kit camera and the listener.
void ApplyView(Game& g);
// Puts the eye above the player's ship (R).
void CameraToPlayer(Game& g);
// Moves the camera by (dx, dz) (the ship camera follows its ship).
void MoveCamera(Game& g, float dx, float dz);
// Turns the camera about a point in the horizontal plane (the ship camera follows turns).
void TurnCameraAbout(Game& g, const float centre[3], float angle);
// Raises the camera by dy (the ship camera climbs and dives with its ship).
void RaiseCamera(Game& g, float dy);
// Sets lookAt from eye, yaw and pitch and hands the view to the kit (no listener).
void AimCamera(Game& g);
// Hands the kit the view the player commands from, for the world step's picking and aiming: the
// camera's own, or while the shell camera runs the view saved at its start (kept moving with the
// ship). Drawing gets the shown view back from UpdateCamera.
void AimCommandView(Game& g);
// The shell camera hands the view back: eye and yaw as they were saved at its start, ShellCam 0.
void EndShellCamera(Game& g);
// Loop step 2: while the shell camera lingers on an impact (ShellCam 2), counts its frames down and
// hands the view back when they run out.
void StepShellCameraLinger(Game& g);

}  // namespace zv
