# System libraries of the platform layer, found through pkg-config.

# Sound: ALSA's libasound (PipeWire and PulseAudio serve its default device).
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
target_link_libraries(vtrx_platform PUBLIC PkgConfig::ALSA)

# Telnet: libtelnet for the protocol of network lines.
pkg_check_modules(LIBTELNET REQUIRED IMPORTED_TARGET libtelnet)
target_link_libraries(vtrx_platform PUBLIC PkgConfig::LIBTELNET)
