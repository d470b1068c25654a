# cmake -DHOMES="a;b" -P FreshHomes.cmake: each folder emptied, or made.
foreach(home IN LISTS HOMES)
    file(REMOVE_RECURSE "${home}")
    file(MAKE_DIRECTORY "${home}")
endforeach()
