# The Ember+ provider the node controller starts by its switch.
target_link_libraries(nmos PRIVATE ember)
