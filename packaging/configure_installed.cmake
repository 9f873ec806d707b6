# Run at install time (from install.cmake): makes the launcher and the manual
# page for the prefix being installed to.
foreach(dir BINDIR LIBEXECDIR DATADIR)
  if(IS_ABSOLUTE "${DORBO3_${dir}}")
    set(DORBO3_FULL_${dir} "${DORBO3_${dir}}")
  else()
    set(DORBO3_FULL_${dir} "${CMAKE_INSTALL_PREFIX}/${DORBO3_${dir}}")
  endif()
endforeach()
set(DORBO3_FULL_PROGRAM "${DORBO3_FULL_LIBEXECDIR}/dorbo3/dorbo3")
set(DORBO3_FULL_DATADIR "${DORBO3_FULL_DATADIR}/dorbo3")

# Relative to the launcher's folder, so that a copy unpacked or moved
# elsewhere (dpkg -x, DESTDIR) still finds its own program and data.
file(RELATIVE_PATH DORBO3_LAUNCHER_TO_PROGRAM "${DORBO3_FULL_BINDIR}" "${DORBO3_FULL_PROGRAM}")
file(RELATIVE_PATH DORBO3_LAUNCHER_TO_DATA "${DORBO3_FULL_BINDIR}" "${DORBO3_FULL_DATADIR}")

configure_file("${DORBO3_SOURCE}/dorbo3.in" "${DORBO3_STAGED}/dorbo3" @ONLY)
configure_file("${DORBO3_SOURCE}/dorbo3.6.in" "${DORBO3_STAGED}/dorbo3.6" @ONLY)
execute_process(COMMAND "${DORBO3_GZIP}" -9n -f "${DORBO3_STAGED}/dorbo3.6" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not compress the manual page ${DORBO3_STAGED}/dorbo3.6: ${failed}")
endif()
