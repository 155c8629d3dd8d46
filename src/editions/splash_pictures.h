#pragma once

/// Makes the pictures of the editions' splash screens known by their names. Safe to call more than once.
void RegisterEditionSplashPictures();
