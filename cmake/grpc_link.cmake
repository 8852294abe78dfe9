# zembrova_grpc: gRPC and protobuf with everything they need, for every target of the project.
#
# Linked statically by default (ZEMBROVA_STATIC_GRPC): the console then maps and relocates some
# sixty shared libraries fewer (gRPC, protobuf, abseil, upb, re2, c-ares) at every start, which
# saves about 3.5 MB of resident memory and most of the start-up time. The archives come with the
# same Debian -dev packages as the shared libraries. OpenSSL, zlib and the C and C++ runtimes stay
# shared.
option(ZEMBROVA_STATIC_GRPC "Link gRPC, protobuf and abseil statically" ON)

add_library(zembrova_grpc INTERFACE)
if(NOT ZEMBROVA_STATIC_GRPC)
  target_link_libraries(zembrova_grpc INTERFACE protobuf::libprotobuf gRPC::grpc++)
  return()
endif()

pkg_check_modules(GRPC_LINK REQUIRED grpc++ protobuf)
set(archives)
set(system_libraries)
foreach(name IN LISTS GRPC_LINK_STATIC_LIBRARIES)
  if(name MATCHES "^(ssl|crypto|z|dl|rt|m|atomic|pthread)$")
    list(APPEND system_libraries ${name})
    continue()
  endif()
  find_library(archive_${name} NAMES lib${name}.a HINTS ${GRPC_LINK_STATIC_LIBRARY_DIRS}
               NO_CACHE REQUIRED)
  list(APPEND archives ${archive_${name}})
endforeach()
list(REMOVE_DUPLICATES archives)
list(REMOVE_DUPLICATES system_libraries)
# The archives refer to each other in cycles: the group is searched until nothing is missing.
target_link_libraries(zembrova_grpc INTERFACE "$<LINK_GROUP:RESCAN,${archives}>"
                      ${system_libraries} Threads::Threads)
target_include_directories(zembrova_grpc INTERFACE ${GRPC_LINK_STATIC_INCLUDE_DIRS})
