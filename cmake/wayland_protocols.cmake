# wayland_protocol_code(SIDE FOLDER FILES XML...): for each protocol XML of
# wayland-protocols (a path under its data folder), the SIDE ("client" or
# "server") header and the C interface tables, made by wayland-scanner at
# build time into FOLDER; the generated files' paths are appended to the
# list named FILES.
function(wayland_protocol_code side folder files)
  file(MAKE_DIRECTORY ${folder})
  set(generated ${${files}})
  foreach(xml ${ARGN})
    get_filename_component(name ${xml} NAME_WE)
    set(xml_path ${WAYLAND_PROTOCOLS_DIR}/${xml})
    add_custom_command(
      OUTPUT ${folder}/${name}-${side}.h
      COMMAND ${WAYLAND_SCANNER_PROGRAM} ${side}-header ${xml_path} ${folder}/${name}-${side}.h
      DEPENDS ${xml_path} VERBATIM)
    add_custom_command(
      OUTPUT ${folder}/${name}.c
      COMMAND ${WAYLAND_SCANNER_PROGRAM} private-code ${xml_path} ${folder}/${name}.c
      DEPENDS ${xml_path} VERBATIM)
    list(APPEND generated ${folder}/${name}-${side}.h ${folder}/${name}.c)
  endforeach()
  set(${files} ${generated} PARENT_SCOPE)
endfunction()
